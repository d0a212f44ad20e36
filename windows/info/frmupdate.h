#pragma once

#include "platform/services.h"

#include <QWidget>

#include <memory>

namespace Ui {
class frmUpdate;
}

namespace quorvin {

// Where updates are published, with a link to the maker's home page. Opened
// modeless from Help > Update...
class frmUpdate : public QWidget {
    Q_OBJECT

public:
    explicit frmUpdate(const Services &services, QWidget *parent = nullptr);
    ~frmUpdate() override;

private:
    void Label2_Click();
    void Command1_Click();

    std::unique_ptr<Ui::frmUpdate> ui;
    Services m_services;
};

} // namespace quorvin
