#pragma once

namespace quorvin {

class TextBox;

// Makes a TextBox known to assistive technology as an editable text with
// its label's name, its text, cursor and selection, as Qt's own boxes are,
// and tells it of each change of the box's model as it happens: what was
// taken out and put in, where the cursor went and what is selected.
void announceChanges(TextBox *box);

} // namespace quorvin
