// The body of the small binaries whose version notes the version tests read.
int main()
{
    return 0;
}
