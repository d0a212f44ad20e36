#include "windows/tags/frmmain.h"

#include "compose/modrating.h"
#include "platform/identity.h"
#include "widgets/designfont.h"
#include "widgets/pictures.h"
#include "widgets/homepage.h"
#include "widgets/textbox/enterkey.h"
#include "widgets/textbox/textbox.h"
#include "widgets/textconv.h"
#include "windows/info/frmabout.h"
#include "windows/info/frmupdate.h"
#include "windows/tags/frmtags.h"
#include "ui_frmmain.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace quorvin {
frmMain::frmMain(modRating &composer, const Services &services, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>()), m_composer(composer), m_services(services)
{
    ui->setupUi(this);
    ui->Picture1->setPixmap(makersLogo());
    // Closing it through its frame unloads it; the program ends with its last window.
    setAttribute(Qt::WA_DeleteOnClose);
    // The designed size is the client area; the menu bar comes on top of it.
    resize(width(), height() + menuBar()->sizeHint().height());

    ui->Label3->setText(homePageCaption());
    ui->Label5->setText(toQString(identity::eMail));

    // A main window has no default button, so Enter is routed by hand: to
    // Build Tags from the fields and the logo, to the button that has the focus
    // from the buttons.
    const QList<QWidget *> routed = {ui->txtTitle, ui->txtKeyWords, ui->txtDescription, ui->txtAuthor,
                                     ui->Picture1, ui->Command1, ui->Command2};
    for (QWidget *widget : routed)
        widget->installEventFilter(this);

    connect(ui->Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(ui->Picture1, &LinkLabel::clicked, this, &frmMain::openHomePage);
    connect(ui->Label3, &LinkLabel::clicked, this, &frmMain::openHomePage);
    connect(ui->Label5, &LinkLabel::clicked, this, &frmMain::Label5_Click);
    connect(ui->mnuItemExit, &QAction::triggered, this, &frmMain::mnuItemExit_Click);
    connect(ui->mnuItemUpdate, &QAction::triggered, this, &frmMain::mnuItemUpdate_Click);
    connect(ui->mnuItemAbout, &QAction::triggered, this, &frmMain::mnuItemAbout_Click);

    ui->txtTitle->setFocus();
    fitCaptions(this);
}

frmMain::~frmMain() = default;

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter belongs to Build Tags, so a line break is typed with Ctrl+Enter
    // (or Shift+Enter), which the two multi-line boxes take themselves.
    if (isPlainEnter(key)) {
        (watched == ui->Command2 ? ui->Command2 : ui->Command1)->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Command1_Click()
{
    {
        // Each box hands over its text with its lines parted by CR LF, as a
        // Windows text box holds it, in one copy that is gone again before
        // the tag window builds its own.
        const TagFields fields{
            ui->txtTitle->crLfText(),
            ui->txtKeyWords->crLfText(),
            ui->txtDescription->crLfText(),
            ui->txtAuthor->crLfText(),
        };
        if (fields.Author.empty() && fields.Description.empty() && fields.KeyWords.empty() && fields.Title.empty()) {
            m_services.messages.showMessage(u"Please enter data in one or more fields.");
            return;
        }
        m_composer.StoreFieldTags(fields);
    }

    if (frmTags *open = m_tags.get())
        open->showTagBlock();
    else
        m_tags.load(m_composer);
    showInFront(m_tags.get());
}

void frmMain::Command2_Click()
{
    ui->txtTitle->clear();
    ui->txtDescription->clear();
    ui->txtAuthor->clear();
    ui->txtKeyWords->clear();
}

void frmMain::openHomePage()
{
    openAddress(identity::homePage);
}

void frmMain::Label5_Click()
{
    openAddress(u"mailto:" + std::u16string(identity::eMail));
}

void frmMain::mnuItemExit_Click()
{
    // At once: no window is asked whether it may close.
    QCoreApplication::exit(0);
}

void frmMain::mnuItemUpdate_Click()
{
    showInFront(m_update.load(m_services));
}

void frmMain::mnuItemAbout_Click()
{
    // Modal: the call returns once OK has closed the window, which then goes.
    frmAbout about(m_services, this);
    about.exec();
}

void frmMain::openAddress(const std::u16string &address)
{
    m_services.shell.openAddress(address, static_cast<NativeWindow>(winId()));
}

} // namespace quorvin
