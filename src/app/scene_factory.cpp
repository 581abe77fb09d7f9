/*
 * Maps a scene index to a newly allocated screen object, with each screen receiving the same
 * shared g_screen_host.
 */
#include "app/scene_factory.h"

#include <new>

#include "app/app_screen_host.h"
#include "screens/cg_gallery_scene.h"
#include "screens/config_scene.h"
#include "screens/ending_scene.h"
#include "screens/game_scene.h"
#include "screens/logo_scene.h"
#include "screens/memory_scene.h"
#include "screens/music_room_scene.h"
#include "screens/save_load_scene.h"
#include "screens/series_scene.h"
#include "screens/title_scene.h"

// An index without a screen stays empty, and the scene driver then steps nothing for it.
Scene* make_scene(int index) {
  // Each call builds a fresh object, so no state carries over inside a screen from an earlier
  // visit, and the caller must delete the one it got. The nothrow form makes a failed allocation
  // return null without running the constructor, so callers handle that the same way as an index
  // with no screen.
  switch (index) {
    case scene_index::kLogo: return new (std::nothrow) LogoScene(g_screen_host);
    case scene_index::kTitle: return new (std::nothrow) TitleScene(g_screen_host);
    case scene_index::kGame: return new (std::nothrow) GameScene(g_screen_host);
    case scene_index::kCgGallery: return new (std::nothrow) CgGalleryScene(g_screen_host);
    case scene_index::kMemory: return new (std::nothrow) MemoryScene(g_screen_host);
    case scene_index::kSeries: return new (std::nothrow) SeriesScene(g_screen_host);
    case scene_index::kMusicRoom: return new (std::nothrow) MusicRoomScene(g_screen_host);
    case scene_index::kConfig: return new (std::nothrow) ConfigScene(g_screen_host);
    case scene_index::kSaveLoad: return new (std::nothrow) SaveLoadScene(g_screen_host);
    case scene_index::kEnding: return new (std::nothrow) EndingScene(g_screen_host);
    default: return nullptr;
  }
}
