// Placeholder so the library target is never empty.
namespace stampede_crowd_unit {}
