#pragma once
// The pause between two loop passes. The browser build hands control back to the page here and
// goes on at its next animation frame (the page is drawn and its events arrive meanwhile), so the
// game runs at the display's rate without ever blocking the page; desktops return at once.

namespace platform {

void WaitForNextFrame();

} // namespace platform
