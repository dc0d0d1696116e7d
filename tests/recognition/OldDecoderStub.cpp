// A decoder library as older copies beside the program are: the three first
// functions only. It "finds" two symbols in any file.
extern "C" {
__attribute__((visibility("default"))) int DecodePictureFile(const char*) { return 2; }
__attribute__((visibility("default"))) const char* GetDecodeDataString(int index) {
    return index == 0 ? "FIRST" : index == 1 ? "SECOND" : nullptr;
}
__attribute__((visibility("default"))) void FreeAllocateMemory(void) {}
}
