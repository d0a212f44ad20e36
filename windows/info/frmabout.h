#pragma once

#include "platform/services.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmAbout;
}

namespace quorvin {

// Names the program, its version and purpose, and starts the system
// information tool. Opened modal from Help > About...
class frmAbout : public QDialog {
    Q_OBJECT

public:
    explicit frmAbout(const Services &services, QWidget *parent = nullptr);
    ~frmAbout() override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    std::unique_ptr<Ui::frmAbout> ui;
    Services m_services;
};

} // namespace quorvin
