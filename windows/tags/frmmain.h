#pragma once

#include "widgets/formslot.h"
#include "platform/services.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class frmMain;
}

namespace quorvin {

class frmTags;
class frmUpdate;
class modRating;

// The window the program opens with: four fields, Build Tags and Clear Form,
// links to the maker, and the menu.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    frmMain(modRating &composer, const Services &services, QWidget *parent = nullptr);
    ~frmMain() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Command1_Click();
    void Command2_Click();
    void openHomePage();
    void Label5_Click();
    void mnuItemExit_Click();
    void mnuItemUpdate_Click();
    void mnuItemAbout_Click();

    void openAddress(const std::u16string &address);

    std::unique_ptr<Ui::frmMain> ui;
    modRating &m_composer;
    Services m_services;
    FormSlot<frmTags> m_tags;
    FormSlot<frmUpdate> m_update;
};

} // namespace quorvin
