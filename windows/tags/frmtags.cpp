#include "windows/tags/frmtags.h"

#include "compose/modrating.h"
#include "widgets/textconv.h"
#include "ui_frmtags.h"

namespace quorvin {

frmTags::frmTags(modRating &composer, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmTags>()), m_composer(composer)
{
    ui->setupUi(this);

    // The selection stays visible when the box loses the focus, so a user who
    // selected the block and switched windows still sees what is selected.
    QPalette palette = ui->txtMetaTags->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    ui->txtMetaTags->setPalette(palette);

    connect(ui->Command1, &QPushButton::clicked, this, &frmTags::Command1_Click);
    Form_Load();
}

frmTags::~frmTags() = default;

void frmTags::Form_Load()
{
    showTagBlock();
}

void frmTags::showTagBlock()
{
    // The box parts lines itself; handed a CR LF, it would show every line
    // break twice. Copying gives the platform's line ending.
    QString block = toQString(m_composer.AssembleTagBlock());
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui->txtMetaTags->setPlainText(block);
    ui->txtMetaTags->setFocus();
}

void frmTags::Command1_Click()
{
    // Closing hides the window, then unloads it.
    close();
}

} // namespace quorvin
