// What the two thumbnail galleries (CG and recollection) share: the grid of 160 x 120 cells, four
// to a row, with the pieces of their page sheet (locked cell, cell frame, return button), and the
// input pass of their page. Cell i = 4r + c sits at (59 + 174c, 143 + 134r); its frame 3 pixels
// outside it. The page sheet holds the locked cell at (0,685) with its mask at (0,931), the frame
// and the lit frame at (0,805) and (166,805) with their mask at (0,1051), and the return button's
// highlight at (112,630). GUI thread only.
#pragma once
#include "core/rect.h"

class InputManager;
class RasterSurface;
class ScreenHost;
class Surface;
struct MenuHover;

namespace thumbnail_grid {

inline constexpr int kReturnX = 671, kReturnY = 6;
inline constexpr Rect kReturnHover{112, 630, 224, 660};

inline int cell_x(int i) { return 59 + 174 * (i % 4); }
inline int cell_y(int i) { return 143 + 134 * (i / 4); }
// Cell i's thumbnail in a thumbnail sheet whose set of cells starts at row `top`.
Rect thumb_rect(int i, int top);

// The cells 0..cells-1 registered with the ids of their numbers.
void register_cells(InputManager& input, int cells);
void register_return(InputManager& input, int id);
// The thumbnail of cell i (from a sheet of set_top's rows), the locked cell, the frame.
void draw_thumb(RasterSurface* target, Surface* thumbs, int cell, int set_top);
void draw_locked(RasterSurface* target, RasterSurface* page_sheet, int cell);
void draw_frame(RasterSurface* target, RasterSurface* page_sheet, int cell, bool lit);
// The return button's highlight.
void draw_return(RasterSurface* target, Surface* page_sheet);

// What a gallery page does for the codes of its input pass.
class PageActions {
 public:
  virtual ~PageActions() = default;
  virtual void click() = 0;                    // Enter or the left button, on the hovered id
  virtual void leave() = 0;                    // Esc or the right button: back to the title
  virtual void show_page() = 0;                // after a page key moved *page: the page's sheet and buttons
  virtual void redraw() = 0;                   // the whole page with the hovered id
  virtual bool on_page() const = 0;            // the screen is still on its page (a click may leave it)
  virtual int move(int key, int k) const = 0;  // the arrow keys' table
};

// One input pass of a gallery page: the cursor (redraw when the hovered id changed), then the
// pending code: click, leave, page keys (wrapping within `pages`), arrows, display-mode keys, or
// following the cursor.
void page_input(ScreenHost& host, InputManager& input, MenuHover& hover, int* page, int pages,
                PageActions& actions);

}  // namespace thumbnail_grid
