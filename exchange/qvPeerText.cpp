#include "qvPeerText.h"

QString TPeerText::OneLine(const QString& AText, int /*AMaxLength*/)
{
    return AText;
}
