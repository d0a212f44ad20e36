/*
 * Passes the command line to quorvin::run and returns its exit status.
 */
#include "app/start.h"

int main(int argc, char *argv[])
{
    return quorvin::run(argc, argv);
}
