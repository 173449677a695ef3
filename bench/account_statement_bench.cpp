// First form: the figure is filled in with the repository it measures.
int main()
{
    return 0;
}
