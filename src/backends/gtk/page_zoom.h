#pragma once

namespace veranto::gtk {

// The zoom steps of Ctrl+plus and Ctrl+minus, those of GNOME Web: from 30 % to 300 %, with
// 100 % among them. A level between two steps moves to the next one in that direction.
double zoomedIn(double level);
double zoomedOut(double level);

}  // namespace veranto::gtk
