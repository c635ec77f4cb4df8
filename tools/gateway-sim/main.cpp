// harbix-gateway-sim: a simulated gateway on loopback (placeholder until the simulator lands).
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "harbix-gateway-sim: not built yet\n");
    return 1;
}
