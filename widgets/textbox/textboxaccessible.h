#pragma once

namespace quorvin {

class TextBox;

// Makes every TextBox known to assistive technology as an editable text
// with its label's name, its text, cursor and selection, as Qt's own boxes
// are. Installing it again does nothing.
void installTextBoxAccessibility();

// Tells assistive technology of each change of a box's model, as it
// happens: what was taken out and put in, where the cursor went and what
// is selected.
void announceChanges(TextBox *box);

} // namespace quorvin
