// Keeps a link unit valid while it has no sources of its own yet.
namespace plat {
[[maybe_unused]] static const int kLinkUnitAnchor = 0;
}
