/* The floor of a deciding frame: a module that makes, on each frame, the
 * same expansions that Kestrin makes when it decides the trade of
 * deciding-frame-plain.scn (the window's 14 tests, the trader's name, the
 * 51 expressions of the offer), each from a constant text copied into its
 * buffer, and hands the accept line to the host once. It decides nothing.
 * benchmarks/frame_costs.sh plays the scenario with it in tivsim beside
 * Kestrin and compares their own instructions. */
#include <string.h>

#include "host/tivmain.h"

#if defined(_WIN32)
#  define PEER_EXPORT extern "C" __declspec(dllexport)
#else
#  define PEER_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

/* Fixed-size entries, copied whole, as Kestrin copies its constant texts. */
const char Expressions[][64] = {
    "${Window[tradewnd].Open}",
    "${InvSlot[trade1].Item}", "${InvSlot[trade2].Item}", "${InvSlot[trade3].Item}", "${InvSlot[trade4].Item}",
    "${InvSlot[trade5].Item}", "${InvSlot[trade6].Item}", "${InvSlot[trade7].Item}", "${InvSlot[trade8].Item}",
    "${Window[Tradewnd].Child[TRDW_MyMoney0].Text.Equal[0]}", "${Window[Tradewnd].Child[TRDW_MyMoney1].Text.Equal[0]}",
    "${Window[Tradewnd].Child[TRDW_MyMoney2].Text.Equal[0]}", "${Window[Tradewnd].Child[TRDW_MyMoney3].Text.Equal[0]}",
    "${Window[Tradewnd].HisTradeReady}",
    "${Window[Tradewnd].Child[TRDW_HisName].Text}",
    "${Window[Tradewnd].Child[TRDW_HisMoney0].Text}", "${Window[Tradewnd].Child[TRDW_HisMoney1].Text}",
    "${Window[Tradewnd].Child[TRDW_HisMoney2].Text}", "${Window[Tradewnd].Child[TRDW_HisMoney3].Text}",
    "${Me.FreeInventory}",
    "${Me.Inventory[23]}", "${Me.Inventory[24]}", "${Me.Inventory[25]}", "${Me.Inventory[26]}", "${Me.Inventory[27]}",
    "${Me.Inventory[28]}", "${Me.Inventory[29]}", "${Me.Inventory[30]}", "${Me.Inventory[31]}", "${Me.Inventory[32]}",
    /* Slots 9 to 16: the odd ones hold an item that does not stack, the
     * even ones a stack. */
    "${InvSlot[trade9].Item}", "${InvSlot[trade9].Item.Container}", "${InvSlot[trade9].Item.Stackable}",
    "${InvSlot[trade10].Item}", "${InvSlot[trade10].Item.Container}", "${InvSlot[trade10].Item.Stackable}",
    "${InvSlot[trade10].Item.Stack}", "${InvSlot[trade10].Item.StackSize}",
    "${InvSlot[trade11].Item}", "${InvSlot[trade11].Item.Container}", "${InvSlot[trade11].Item.Stackable}",
    "${InvSlot[trade12].Item}", "${InvSlot[trade12].Item.Container}", "${InvSlot[trade12].Item.Stackable}",
    "${InvSlot[trade12].Item.Stack}", "${InvSlot[trade12].Item.StackSize}",
    "${InvSlot[trade13].Item}", "${InvSlot[trade13].Item.Container}", "${InvSlot[trade13].Item.Stackable}",
    "${InvSlot[trade14].Item}", "${InvSlot[trade14].Item.Container}", "${InvSlot[trade14].Item.Stackable}",
    "${InvSlot[trade14].Item.Stack}", "${InvSlot[trade14].Item.StackSize}",
    "${InvSlot[trade15].Item}", "${InvSlot[trade15].Item.Container}", "${InvSlot[trade15].Item.Stackable}",
    "${InvSlot[trade16].Item}", "${InvSlot[trade16].Item.Container}", "${InvSlot[trade16].Item.Stackable}",
    "${InvSlot[trade16].Item.Stack}", "${InvSlot[trade16].Item.StackSize}",
    "${FindItem[=Item 1].FreeStack}", "${FindItem[=Item 3].FreeStack}", "${FindItem[=Item 5].FreeStack}",
    "${FindItem[=Item 7].FreeStack}",
};
static_assert(sizeof Expressions / sizeof Expressions[0] == 66, "the deciding frame's 66 expansions");

char Buffer[2048];
bool Answered;

} /* namespace */

PEER_EXPORT void InitializePlugin() {}
PEER_EXPORT void ShutdownPlugin() {}
PEER_EXPORT void PelVersion(char*) {}
extern "C" {
#if defined(_WIN32)
__declspec(dllexport) float TivVersion = 2.32f;
#else
__attribute__((visibility("default"))) float TivVersion = 2.32f;
#endif
}

PEER_EXPORT void OnPulse()
{
    for (const char* expression : Expressions) {
        memcpy(Buffer, expression, sizeof Expressions[0]);
        ParseMacroData(Buffer);
    }
    if (!Answered) {
        Answered = true;
        HideDoCommand(0, "/nomodkey /notify tradewnd TRDW_Trade_Button leftmouseup ", 1);
    }
}
