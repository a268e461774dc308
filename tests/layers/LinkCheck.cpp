// Linked with one layer library whole and nothing above it: the link fails when any part of
// the layer needs a layer above it.
int main() { return 0; }
