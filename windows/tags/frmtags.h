#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmTags;
}

namespace quorvin {

class modRating;

// Shows the tag block of the last Build Tags for the user to copy. Edits in
// the box change only what is shown, never the composer's state.
class frmTags : public QWidget {
    Q_OBJECT

public:
    explicit frmTags(modRating &composer, QWidget *parent = nullptr);
    ~frmTags() override;

    // Fills the box with the block assembled from the last build.
    void showTagBlock();

private:
    void Command1_Click();

    std::unique_ptr<Ui::frmTags> ui;
    modRating &m_composer;
};

} // namespace quorvin
