// Placeholder translation unit for a folder whose routines have not been written yet.
namespace keldar_placeholder {}
