// The studio kit starts empty; its parts arrive with the features that need them.
namespace qim {
int kitVersion() { return 1; }
}  // namespace qim
