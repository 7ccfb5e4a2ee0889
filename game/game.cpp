// The game library has at least one translation unit of its own.
namespace game {}
