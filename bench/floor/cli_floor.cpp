// An empty program linked as quorvel-cli is: its start-to-exit time is the
// floor of every quorvel-cli run (loading and relocating the shared
// libraries, their static initialisation). See cli-floor.sh.
int main()
{
    return 0;
}
