#pragma once
// What a scroll of a list would bring into view, counted as the screen dump prints it: the dump's
// markers ("(3 more below)"), the terminal's scroll command and the driver's word on a control
// scrolled away all read it here, so that a marker shows exactly when a scroll has something to
// show. Defined with the dump (ScreenDump.cpp), whose lines it counts.

#include "Platform/UIKit/TableView.h"

namespace platform::ui {

struct OutOfView {
    // Lines of the list out of view that a scroll up, resp. down, brings into view: its rows, and
    // what else it holds (its header or footer, a section's caption) as the dump prints it.
    int above = 0, below = 0;
    // No whole line, but more all the same: the rest of one cut off at the list's edge (a row's first
    // text), or below, the rows a drag to the end of a paged list loads.
    bool partAbove = false, partBelow = false;
    bool anyAbove() const { return above > 0 || partAbove; }
    bool anyBelow() const { return below > 0 || partBelow; }
};

// The offsets a drag leaves a list at, from its top (its top inset showing) to its end (its top when
// its content fits).
double scrollTop(const ScrollView& list);
double scrollEnd(const ScrollView& list);

// For a list on the screen (laid out): what a finger dragging it could bring into view. Nothing for
// a list that takes no scroll.
OutOfView outOfView(const ScrollView& list);

// The way a view out of view in a list comes into view: a scroll of the nearest list around it that
// reaches it, up or down. None for a view that shows, or that no scroll reaches.
enum class Reveal { None, Up, Down };
Reveal revealedBy(const View& view);

}  // namespace platform::ui
