#pragma once

class QWidget;

namespace desktop {

// Readies a window made from a Qt Designer form for the desktop it opens on:
// - the design fonts the form names are drawn in an installed family that
//   stands in for each, at the exact size: a widget may carry a `pointSizeF`
//   property for a size the form's whole points cannot hold (9.75 pt).
//   "Arial Black" is drawn at weight 900, the weight of that face, which the
//   form's bold cannot say. Of the form's font only family, size and weight
//   are taken;
// - the text of each multi-line box starts right inside its frame, so the
//   lines the programs write fit the boxes sized for them;
// - a caption that the family drawn here would wrap past its label, or onto
//   the box beside it, is made smaller until it fits;
// - the frames of boxes and buttons stand out from the window, and the one
//   with the keyboard focus from the others, under any palette;
// - what a screen reader needs (prepareForScreenReader).
// Call it once, right after setupUi.
void prepareFormWindow(QWidget *window);

} // namespace desktop
