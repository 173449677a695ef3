// The bulk edit grid: how long a keystroke holds the UI thread, and what a save costs.
int main()
{
    return 0;
}
