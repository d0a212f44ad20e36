#include "windows/info/frmabout.h"

#include "platform/identity.h"
#include "platform/sysinfo.h"
#include "widgets/designfont.h"
#include "widgets/pictures.h"
#include "widgets/textconv.h"
#include "ui_frmabout.h"

namespace quorvin {

frmAbout::frmAbout(const Services &services, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAbout>()), m_services(services)
{
    ui->setupUi(this);
    ui->picIcon->setPixmap(programIcon());
    // A fixed dialog frame: no minimise or maximise button, no resizing.
    // Without CustomizeWindowHint the window manager would add its defaults.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    connect(ui->cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    Form_Load();
    fitCaptions(this);
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Load()
{
    const QString title = toQString(identity::title);
    setWindowTitle(QStringLiteral("About ") + title);
    ui->lblVersion->setText(QStringLiteral("Version ") + toQString(identity::version));
    ui->lblTitle->setText(title);
}

void frmAbout::cmdOK_Click()
{
    // Hides the window and ends its modal loop; whoever opened it unloads it.
    done(QDialog::Accepted);
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(m_services);
}

} // namespace quorvin
