/*
 * Returns the first control row whose design name matches, else nullptr.
 */
#include "WindowDesign.h"

const ControlDesign *WindowDesign::find(const QString &name) const
{
    for (const ControlDesign &c : controls)
        if (c.qName() == name)
            return &c;
    return nullptr;
}
