#pragma once

class QWidget;

namespace pemu {

// A page shown over the rest of its parent (a purchase over the list of purchases): what it
// covers leaves the Tab chain and offers a screen reader nothing to press, until the page is
// hidden or gone; then the focus goes back where it was. Controls the screen had disabled
// itself stay disabled. Calling it again for the same page does nothing more.
void coverWhatIsUnder(QWidget* page);

}  // namespace pemu
