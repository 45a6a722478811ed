// The element of a CIF site: from its type symbol ("O2-", "Fe3+"), from a type symbol
// that lists a mixed occupation ("0.75Si + 0.25Al", as the Pauling File writes them),
// or, where the site has no type symbol, from its label ("Si1", "Ob1", "Wat").
#pragma once

#include <string>
#include <string_view>

namespace torix::cif {

// The element of the largest fraction of a type symbol that lists fractions of
// elements ("0.75Si + 0.25Al", "0.5Ga+0.26Zn+0.24Mn", "0.5Fe2+ + 0.5Mg2+"); on a tie the
// first listed. Empty when the text is no such list.
std::string LargestPartOfMixture(std::string_view type);

// The element a label starts with, as pymatgen reads labels: its first two letters when
// they name an element in any letter case ("Cl2", "CA1" as Ca), else its first letter
// ("Ob1" as O, "OW1" as O, "Wat" as W). Empty when the label does not begin with a
// letter. `lettersLeft` tells whether letters of the label follow the element, so that
// the reading is worth telling ("Ob1", "Wat").
std::string ElementOfLabel(std::string_view label, bool& lettersLeft);

}  // namespace torix::cif
