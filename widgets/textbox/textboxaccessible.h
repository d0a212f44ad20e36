#pragma once

namespace quorvin {

// Makes every TextBox known to assistive technology as an editable text
// with its label's name, its text, cursor and selection, as Qt's own boxes
// are. Installing it again does nothing.
void installTextBoxAccessibility();

} // namespace quorvin
