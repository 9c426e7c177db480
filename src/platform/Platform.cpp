// The platform layer starts empty; its backends arrive with the features that need them.
namespace veldin::platform {
int layerVersion() { return 1; }
}  // namespace veldin::platform
