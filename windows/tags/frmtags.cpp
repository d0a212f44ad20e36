#include "windows/tags/frmtags.h"

#include "compose/modrating.h"
#include "widgets/designfont.h"
#include "widgets/dialogrole.h"
#include "widgets/enterpress.h"
#include "widgets/formcolours.h"
#include "widgets/textbox/textbox.h"
#include "ui_frmtags.h"

namespace quorvin {

frmTags::frmTags(modRating &composer, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::frmTags>()), m_composer(composer)
{
    tellAsDialog(this);
    ui->setupUi(this);
    // OK and the frame both unload the window; the next build makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The inactive window border colour of the system's scheme.
    setFormBackColour(this, 0x8000000Bu);

    // The selection stays visible when the box loses the focus, so a user who
    // selected the block and switched windows still sees what is selected.
    QPalette palette = ui->txtMetaTags->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    ui->txtMetaTags->setPalette(palette);

    pressOnEnter(ui->Command1);
    connect(ui->Command1, &QPushButton::clicked, this, &frmTags::Command1_Click);
    showTagBlock();
    fitCaptions(this);
}

frmTags::~frmTags() = default;

void frmTags::showTagBlock()
{
    ui->txtMetaTags->setCrLfText(m_composer.AssembleTagBlock());
    ui->txtMetaTags->setFocus();
}

void frmTags::Command1_Click()
{
    // Closing hides the window, then unloads it.
    close();
}

} // namespace quorvin
