/*
 * Makes one loaded module call a different function for an import by overwriting the address slots
 * that its calls go through. On Windows it walks the module's import descriptors; elsewhere it
 * takes the symbol, string and relocation tables from the dynamic section and searches both
 * relocation tables. Either way the result is the number of slots changed, 0 if the name was not
 * found. The old address is not handed back, so a caller that needs it must get it beforehand.
 */
#include "import_redirect.h"

#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#  include <link.h>
#  include <sys/mman.h>
#  include <unistd.h>
#endif

namespace sim {

#if defined(_WIN32)

int RedirectImport(void* module, const char* name, void* to)
{
    BYTE* base = (BYTE*)module;
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int found = 0;
    for (IMAGE_IMPORT_DESCRIPTOR* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); d->Name; d++) {
        // The two arrays run in parallel: the first still holds the names after loading, while the
        // second holds the addresses being called.
        IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* imported = (const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name;
            if (strcmp(imported, name) != 0)
                continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            slots->u1.Function = (ULONG_PTR)to;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            found++;
        }
    }
    return found;
}

#else

namespace {

/* glibc relocates the dynamic section's addresses in place; an entry that
 * is still an offset is made an address here. */
ElfW(Addr) Address(ElfW(Addr) base, ElfW(Addr) value)
{
    // With base 0x7f0000000000, an offset of 0x3c8 becomes 0x7f00000003c8, while a value at or
    // above the base is returned as it is.
    return value < base ? base + value : value;
}

int RedirectTable(ElfW(Addr) base, const ElfW(Rela)* table, size_t bytes, const ElfW(Sym)* symbols,
                  const char* strings, const char* name, void* to)
{
    int found = 0;
    long page = sysconf(_SC_PAGESIZE);
    // A module may lack either table; a null one gives 0.
    for (size_t i = 0; table && i < bytes / sizeof *table; i++) {
        const ElfW(Sym)& symbol = symbols[ELF64_R_SYM(table[i].r_info)];
        if (strcmp(strings + symbol.st_name, name) != 0)
            continue;
        void** slot = (void**)(base + table[i].r_offset);
        /* The slot may sit in the part made read-only after relocation. */
        uintptr_t start = (uintptr_t)slot & ~(uintptr_t)(page - 1);
        // mprotect needs a page boundary: with pages of 4096 bytes, a slot at 0x5018 gives 0x5000.
        mprotect((void*)start, (size_t)page, PROT_READ | PROT_WRITE);
        *slot = to;
        found++;
    }
    return found;
}

} /* namespace */

int RedirectImport(void* handle, const char* name, void* to)
{
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return 0;
    ElfW(Addr) base = map->l_addr;
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    const ElfW(Rela)* rela = nullptr;
    const ElfW(Rela)* plt = nullptr;
    size_t relaBytes = 0, pltBytes = 0;
    // The entries may come in any order, so all are gathered before a table is searched.
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; d++) {
        switch (d->d_tag) {
        case DT_SYMTAB: symbols = (const ElfW(Sym)*)Address(base, d->d_un.d_ptr); break;
        case DT_STRTAB: strings = (const char*)Address(base, d->d_un.d_ptr); break;
        case DT_RELA: rela = (const ElfW(Rela)*)Address(base, d->d_un.d_ptr); break;
        case DT_RELASZ: relaBytes = d->d_un.d_val; break;
        case DT_JMPREL: plt = (const ElfW(Rela)*)Address(base, d->d_un.d_ptr); break;
        case DT_PLTRELSZ: pltBytes = d->d_un.d_val; break;
        default: break;
        }
    }
    if (!symbols || !strings)
        return 0;
    // One function can have a slot in each: the second table serves calls through the PLT, the
    // first other uses of its address.
    return RedirectTable(base, rela, relaBytes, symbols, strings, name, to) +
           RedirectTable(base, plt, pltBytes, symbols, strings, name, to);
}

#endif

} /* namespace sim */
