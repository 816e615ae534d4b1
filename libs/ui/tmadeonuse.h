#pragma once
// Pages whose content is made on first use (first shown, or reached through one of their
// functions) instead of with the page, so the window opens without what is out of sight.
#include <initializer_list>

class QWidget;

// Ends the making of APage's content AContent (already in APage's layout): content made while
// the page is on screen is laid out and shown with it, as a page's own show showed only the
// children it had.
void ShowMadeContent(QWidget* APage, std::initializer_list<QWidget*> AContent);
