// Filled in with the screen it measures.
int main()
{
    return 0;
}
