#include "windows/info/frmupdate.h"

#include "widgets/designfont.h"
#include "widgets/dialogrole.h"
#include "widgets/enterpress.h"
#include "widgets/homepage.h"
#include "ui_frmupdate.h"

namespace quorvin {

frmUpdate::frmUpdate(const Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmUpdate>()), m_services(services)
{
    tellAsDialog(this);
    ui->setupUi(this);
    // OK and the frame both unload the window; Help > Update makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->Label2->setText(homePageCaption());

    connect(ui->Label2, &LinkLabel::clicked, this, &frmUpdate::Label2_Click);
    pressOnEnter(ui->Command1);
    connect(ui->Command1, &QPushButton::clicked, this, &frmUpdate::Command1_Click);
    fitCaptions(this);
}

frmUpdate::~frmUpdate() = default;

void frmUpdate::Label2_Click()
{
    m_services.shell.openAddress(identity::homePage, static_cast<NativeWindow>(winId()));
}

void frmUpdate::Command1_Click()
{
    // Closing hides the window, then unloads it.
    close();
}

} // namespace quorvin
