// A program file without a version resource, for the version-text test.
int main() {
    return 0;
}
