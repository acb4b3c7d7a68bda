// Linked with every object of tovren_core and nothing of the desktop layer: it builds only
// while the core has no reference outside itself.
int main() { return 0; }
