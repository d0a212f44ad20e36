#pragma once

#include "app/platformservices.h"
#include "compose/modrating.h"

#include <QString>

#include <memory>

class QWidget;

namespace bench {

// The program's composer and services, for as long as its windows live.
struct Program {
    quorvin::modRating composer;
    quorvin::PlatformServices platform;
};

// A top-level window, shown, active and quiet, with the field a step works on.
struct Shown {
    std::unique_ptr<QWidget> window;
    QWidget *field = nullptr;
};

// The main window as the program opens it.
std::unique_ptr<QWidget> mainWindow(Program &program);

// Qt's own box in a field's place: a line edit that takes any length for a
// single-line field, a plain text box for a multi-line one, of the field's
// size, place and face, in a window of the main window's size.
Shown bareField(Program &program, const QString &field);

// Qt's plain text box in the tag window's box's place, unwrapped as it is.
Shown bareTagBox(Program &program);

void showAndWait(QWidget *window);

QWidget *child(QWidget *window, const QString &name);
QWidget *topLevel(const QString &name);

// Puts the text on the clipboard and pastes it into the field with Ctrl+V,
// waiting until the field has painted it.
void pasteInto(QWidget *field, const QString &text);

} // namespace bench
