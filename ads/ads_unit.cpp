// Placeholder so the library target is never empty.
namespace stampede_ads_unit {}
