// setup/submodel.cpp: the sub-model loaded into the scratch results file (KDINP), its hierarchy arrays
// (KDC_SUB_SUPH) and its coupling nodes: one LGC record per node whose BNBCD record prescribes its degrees
// of freedom (KDCLGC), with the alias of its superelement type (KDFOCC).
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "ds/ds.hpp"
#include "ifrecords/ifrecords.hpp"
#include "iftoolkit/hierarchy.hpp"
#include "iftoolkit/lookups.hpp"
#include "iftoolkit/matrix.hpp"
#include "iftoolkit/model_files.hpp"
#include "iftoolkit/record_words.hpp"
#include "iftoolkit/toolkit.hpp"
#include "platform/edit.hpp"
#include "runenv/fields.hpp"
#include "runenv/message.hpp"
#include "setup/forces_parts.hpp"
#include "setup/run_parameters.hpp"
#include "setup/status_report.hpp"
#include "setup/steps.hpp"

namespace setup {

using I4 = std::int32_t;
using iftoolkit::record_word_int_or_zero;
using ifrecords::select_result_set;

namespace {

WorkAreas work;
SubmodelHierarchy hierarchy;

/// Reads the one-reference record NAME(REF) into KDRBUF, holding words 1 to LAST; the read status.
I4 read_record(std::string_view name, I4 ref, I4 last) {
  I4 nwr = 0;
  return setup::read_record(name, std::array{ref}, last, work.KDRBUF, nwr);
}

/// A result set that cannot be selected: the superelement is passed over, wherever it stands in the list.
void passed_over(I4 ref, I4 status) {
  runenv::MSGPUT("WARNING: Result set of superelement $$$$$$ not selected (status $$$$$$); it is passed over.");
  runenv::MSGINT(ref);
  runenv::MSGINT(status);
  runenv::MSGUSE(1);
}

}  // namespace

I4 read_record(std::string_view name, std::span<const I4> refs, I4 last, std::span<float> buf, I4& nwr) {
  nwr = 0;
  // A record that does not carry REFS comes back as kRecordTooShort (the library's destroyed record).
  I4 s = iftoolkit::read_record_by_references(name, refs, buf, 10000, nwr);
  if (s == ifrecords::kLongerThanBuffer) s = 0;
  // Read: the record, or one of a chain of records with one identification.
  const bool read = s == 0 || s == ifrecords::kMoreRecords || s == ifrecords::kLastRecord;
  if (!read) return s;
  return words_held(nwr, last) != 0 ? kRecordTooShort : s;
}

I4 first_misplaced(std::span<const I4> codes, I4 n, I4 most) {
  std::array<bool, 6> taken{};
  const I4 top = std::clamp<I4>(most, 0, 6);
  for (I4 k = 1; k <= std::min(n, static_cast<I4>(codes.size())); ++k) {
    const I4 d = codes[static_cast<std::size_t>(k - 1)];
    if (d < 1 || d > top || taken[static_cast<std::size_t>(d - 1)]) return k;
    taken[static_cast<std::size_t>(d - 1)] = true;
  }
  return 0;
}

I4 boundary_codes(std::span<const float> rec, I4 nwr, BoundaryCodes& codes) {
  codes = BoundaryCodes{};
  const std::span<const float> held = rec.first(static_cast<std::size_t>(std::clamp<I4>(nwr, 0, static_cast<I4>(rec.size()))));
  if (words_held(static_cast<I4>(held.size()), 3) != 0) return kRecordTooShort;
  codes.node = record_word_int_or_zero(held, 2);
  codes.ndof = record_word_int_or_zero(held, 3);
  if (codes.ndof > 0 && words_held(static_cast<I4>(held.size()), 3 + std::int64_t{codes.ndof}) != 0) return kRecordTooShort;
  for (I4 j = 1; j <= codes.ndof; ++j) {
    const bool prescribed = record_word_int_or_zero(held, 3 + j) == 2;
    codes.prescribed += prescribed ? 1 : 0;
    if (j <= 6) codes.mask = 10 * codes.mask + (prescribed ? 1 : 0);
  }
  return 0;
}

namespace {

/// The message of a sub-model file that contradicts its own layout where the copy stopped: the file, then
/// the text of the damage (the record, its line and count words, the line found wrong).
void report_damaged_file(const ifrecords::DamagedInput& d) {
  runenv::MSGPUT("ERROR: Submodel file damaged");
  runenv::MSGPUT("File:");
  runenv::MSGTXT(1, d.file);
  runenv::MSGPUT("");
  runenv::MSGTXT(0, ifrecords::damage_text(d));
  runenv::MSGUSE(2);
}

}  // namespace

bool model_boundary_codes(StepFrame& step, std::span<const float> rec, I4 nwr, BoundaryCodes& codes, I4& external) {
  codes = BoundaryCodes{};
  external = 0;
  // The node and its number of DOFs first: a count that is not the node's is named, also where the record
  // then ends before the codes it counts.
  const std::span<const float> held = rec.first(static_cast<std::size_t>(std::clamp<I4>(nwr, 0, static_cast<I4>(rec.size()))));
  const I4 node = record_word_int_or_zero(held, 2), ndof = record_word_int_or_zero(held, 3);
  const auto ends_early = [&] {
    return stop_with_error(step, {"ERROR: BNBCD ends before the fix codes of its DOFs",
                                  "Int. Node: $$$$$$$$, No. of DOFs: $$$$$$$$, Words: $$$$$$$$"},
                           {node, ndof, static_cast<I4>(held.size())});
  };
  if (words_held(static_cast<I4>(held.size()), 3) != 0) return ends_early();
  const std::string_view callee = step.callee;
  step.call("GRES73");
  I4 nw = 0;
  const I4 s = read_record("GNODE", std::array{node}, 4, work.KDHBUF, nw);
  if (s < 0) {
    step.status = s;
    return false;
  }
  if (s != 0) return stop_with_error(step, {"ERROR: Node of BNBCD is not a node of the submodel", "Node: $$$$$$$$"}, {node});
  external = record_word_int_or_zero(work.KDHBUF, 2);
  const I4 node_dofs = record_word_int_or_zero(work.KDHBUF, 4);
  if (ndof != node_dofs)
    return stop_with_error(step, {"ERROR: No. of DOFs of BNBCD is not that of its node's GNODE",
                                  "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$",
                                  "No. of DOFs: $$$$$$$$, in GNODE: $$$$$$$$"}, {node, external, ndof, node_dofs});
  step.call(callee);
  if (boundary_codes(held, nwr, codes) != 0) return ends_early();
  // A count below the codes the record holds would leave the codes after it unread.
  if (const std::int64_t w = iftoolkit::word_beyond_count(held, nwr, 3 + std::int64_t{std::max(ndof, 0)}); w != 0)
    return stop_with_error(step, {"ERROR: No. of DOFs of BNBCD (word 3) leaves words unread",
                                  "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$, No. of DOFs: $$$$$$$$",
                                  "Words (word 1): $$$$$$$$, first word after them not 0: $$$$$$$$"},
                           {node, external, ndof, nwr, static_cast<I4>(w)});
  // 0 free, 1 fixed, 2 prescribed; codes above 2 are supports of other kinds, not prescribed here. A code
  // that is no number (NaN) would read as 0, free.
  for (I4 j = 1; j <= ndof; ++j) {
    I4 code = 0;
    if (!iftoolkit::record_word_int(held, 3 + j, code)) {
      const std::string value = word_value(held[static_cast<std::size_t>(2 + j)]);
      return stop_with_error(step, {"ERROR: Fix code of BNBCD is not a whole number", "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$",
                                    "DOF: $$$$$$$$, Fix code: " + value}, {node, external, j});
    }
    if (code < 0)
      return stop_with_error(step, {"ERROR: Fix code of BNBCD is below 0", "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$",
                                    "DOF: $$$$$$$$, Fix code: $$$$$$$$"}, {node, external, j, code});
  }
  return true;
}

bool node_without_coordinates(StepFrame& step, I4 internal, I4 external) {
  return stop_with_error(step, {"ERROR: GNODE without GCOORD: its node has no coordinates",
                                "Int. Node: $$$$$$$$, Ext. Node: $$$$$$$$"}, {internal, external});
}

std::string submodel_superelement_line(I4 ref, I4 type, I4 index) {
  namespace ed = platform::edit;
  return "Superelement: " + ed::fmt_i(ref, 8) + ", Type: " + ed::fmt_i(type, 8) + ", Index: " + ed::fmt_i(index, 8);
}

I4 read_placement(std::string_view name, I4 ref, std::span<float> buf, const std::function<std::string()>& who) {
  I4 nwr = 0;
  const I4 s = read_record(name, std::array{ref}, 18, buf, nwr);
  // Read, but shorter than its matrix: a word left out where the record was written.
  if (s == kRecordTooShort && nwr >= 1 && nwr < 18)
    say_lines({std::string("ERROR: ").append(name).append(" ends before word 18, the last of its matrix"),
               "Reference: $$$$$$$$, Words: $$$$$$$$", who()},
              {ref, nwr}, 2);
  return s;
}

namespace {

/// The line that says where record NAME of element ELEMENT (its word WORD) of superelement REF of TYPE and
/// INDEX came from: the sub-model's FEM file and its line there, or, for a results file (SOURCE without a
/// name), the superelement and the file (a results file holds no lines). The data base is the current input
/// and output afterwards.
std::string where_is(const ModelSource& source, std::string_view name, I4 word, I4 element, I4 ref, I4 type, I4 index) {
  if (source.name.empty())
    return submodel_superelement_line(ref, type, index) + (source.results.empty() ? "" : ", File: " + source.results);
  // The top file holds the superelement of reference 1 (0: a file without hierarchy), T<type> each other.
  const bool top = ref <= 1;
  const std::string_view stem = top ? std::string_view(source.name) : "T";
  const I4 number = top ? 0 : type;
  bool formatted = true;
  const std::int64_t line =
      iftoolkit::record_line(source.prefix, stem, number, source.unit, source.data_base, name, word, element, formatted);
  std::string where = "File: " + std::string(runenv::trimmed(iftoolkit::fem_file_name(source.prefix, stem, number)));
  if (line > 0) where += std::string(formatted ? ", Line: " : ", Record no.: ") + std::to_string(line);
  return where;
}

/// The external number of element INTERNAL of the selected data set (its GELMNT1's word 2), read into KDHBUF;
/// 0 when its GELMNT1 cannot be read.
I4 external_element(I4 internal) {
  I4 nwr = 0;
  return setup::read_record("GELMNT1", std::array{internal}, 2, work.KDHBUF, nwr) == 0
             ? record_word_int_or_zero(work.KDHBUF, 2) : 0;
}

/// The record groups whose word 2 holds a number that a GELREF1 names: the materials (its word 3, MATNO) and
/// the sections and thicknesses (its word 10, GEONO, or the node-wise list that GEONO -1 gives). Each is the
/// dictionary's types keyed by that class at word 2 (a record of any of them holds the number), the data
/// types first, then the one group of that kind the record library knows beyond the dictionary, then the
/// name-and-description types, in slot order: the order in which the first record is named.
struct ReferencedGroups {
  std::vector<std::string_view> materials, sections;
};
const ReferencedGroups& referenced_groups() {
  static const ReferencedGroups groups = [] {
    const auto keyed_by = [](std::string_view cls, std::string_view beyond) {
      const std::vector<iftoolkit::DictionaryType> types = iftoolkit::types_keyed_by(cls, 2);
      std::vector<std::string_view> names;
      for (const iftoolkit::DictionaryType& t : types)
        if (!t.text) names.push_back(t.name);
      names.push_back(beyond);
      for (const iftoolkit::DictionaryType& t : types)
        if (t.text) names.push_back(t.name);
      return names;
    };
    return ReferencedGroups{keyed_by("MATE", "MCNT"), keyed_by("SECT", "GSLSOLID")};
  }();
  return groups;
}

/// The numbers (word 2) of the records of GROUPS in the selected data set, ascending, each once; FIRST the
/// group and number of the first record met, in the order of GROUPS (an empty name: none). A group whose
/// one reference value is its word 2 gives them from its pointer table, no record read; the others are
/// walked in the order they were put. False after a read that failed (its status in STEP).
bool numbers_held(StepFrame& step, std::span<const std::string_view> groups, std::vector<I4>& numbers,
                  std::pair<std::string_view, I4>& first) {
  numbers.clear();
  first = {};
  std::vector<I4> held;
  for (const std::string_view group : groups) {
    std::int64_t ind = 0;
    I4 nref = 0, type = 0, s = 0;
    ifrecords::FGRI73(group, ind, nref, type, s);
    if (ind <= 0) continue;  // none in the data set
    if (nref == 1 && ifrecords::reference_words(type, nref)[0] == 2) {
      step.call("GNRC73");
      if ((step.status = iftoolkit::references_held(group, held)) != 0) return false;
      if (first.first.empty() && !held.empty()) first = {group, held.front()};
      numbers.insert(numbers.end(), held.begin(), held.end());
    } else if (!forces::each_record(step, group, [&](I4) {
                 numbers.push_back(record_word_int_or_zero(work.KDRBUF, 2));
                 if (first.first.empty()) first = {group, numbers.back()};
                 return true;
               })) {
      return false;
    }
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return true;
}

/// The records of a one-reference group: their references and, beside each, its place on the file.
struct HeldRecords {
  std::vector<I4> refs;
  std::vector<std::int64_t> places;
};

/// Calls BODY(K, NWR) for each record K of group NAME that AT lists (K an index into RECORDS; AT null: every
/// record), read into KDRBUF at its place, in the order of the places: the order in which the file holds
/// them, whatever the order of their numbers, so that the reads pass over the file once where a walk in
/// number order can read it once a record. True after the last; false when BODY ended the walk or after STEP
/// took the status of a read that failed.
template <class Body>
bool each_record_in_file_order(StepFrame& step, std::string_view name, const HeldRecords& records,
                               const std::vector<std::size_t>* at, Body body) {
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(at ? at->size() : records.refs.size());
  if (at)
    for (const std::size_t k : *at) order.emplace_back(records.places[k], k);
  else
    for (std::size_t k = 0; k < records.refs.size(); ++k) order.emplace_back(records.places[k], k);
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  step.call("GRES73");
  for (const auto& [place, k] : order) {
    I4 nwr = 0, s = 0;
    ifrecords::get_record_at(name, place, std::array{records.refs[k]}, work.KDRBUF, 10000, nwr, s);
    if (s != 0 && s != ifrecords::kLastRecord && s != ifrecords::kMoreRecords) {
      step.status = s;
      return false;
    }
    if (!body(k, nwr)) return false;
  }
  return true;
}

/// Whether each GELREF1 of the selected data set (superelement REF of TYPE and INDEX, its records from SOURCE;
/// REFERENCES its GELREF1, ELEMENTS its GELMNT1, each element's GELMNT1 among them) names a material (word 3)
/// and a section or thickness (word 10, or each number of its node-wise list) that a record of the data set
/// holds, 0 naming none. The GELREF1 records are read in the order the file holds them; those of a
/// node-wise list again, after their elements' GELMNT1 gave the list's length (their number of nodes, and
/// no word past the record). A number no record holds, or a word there that is no whole number a record can
/// hold (0.5; 3.00000000E+09, beyond the whole numbers a 4-byte real word holds exactly: rounded, it would
/// name another number, or none), stops STEP after a message
/// naming the element of the lowest number that names one, the word and the number (the value as written),
/// and where the GELREF1 came from: false (also after a read that failed).
bool references_name_their_records(StepFrame& step, const ModelSource& source, I4 ref, I4 type, I4 index,
                                   const HeldRecords& references, const HeldRecords& elements) {
  std::vector<I4> materials, sections;
  std::pair<std::string_view, I4> first;
  if (!numbers_held(step, referenced_groups().materials, materials, first) ||
      !numbers_held(step, referenced_groups().sections, sections, first))
    return false;
  const auto held = [](const std::vector<I4>& numbers, I4 n) { return std::binary_search(numbers.begin(), numbers.end(), n); };
  // The number named that no record holds, or the word that is no whole number, of the element of the
  // lowest number: its element, word, kind and number (or value).
  I4 element = 0, word = 0, number = 0;
  float value = 0;
  bool found = false, material = false, whole = true;
  const auto lacking = [&](std::span<const float> rec, I4 w, const std::vector<I4>& numbers) {
    I4 n = 0;
    const bool is_whole = iftoolkit::record_word_whole(rec, w, n);
    if (is_whole && (n <= 0 || held(numbers, n))) return false;
    if (const I4 e = record_word_int_or_zero(rec, 2); !found || e < element) {
      found = true, material = &numbers == &materials, whole = is_whole;
      element = e, word = w, number = n, value = rec[static_cast<std::size_t>(w - 1)];
    }
    return true;
  };
  const auto record = [&](I4 nwr) {
    return std::span<const float>(work.KDRBUF.data(), static_cast<std::size_t>(std::clamp<I4>(nwr, 0, 10000)));
  };
  // GEONO -1: one number per node of the element, the first list after word 13. The element's GELMNT1 gives
  // its number of nodes: more words may follow (the lists of FIXNO, ECCNO and TRANSNO, padding), or fewer (a
  // list cut short), of which none is read past the record. Where every number after word 13 is held (or 0),
  // so is each of the list's, wherever it ends; the others (LISTED) are read again with their nodes.
  std::vector<std::size_t> listed;
  if (!each_record_in_file_order(step, "GELREF1", references, nullptr, [&](std::size_t k, I4 nwr) {
        const std::span<const float> rec = record(nwr);
        if (lacking(rec, 3, materials) || lacking(rec, 10, sections) || record_word_int_or_zero(rec, 10) >= 0) return true;
        for (I4 w = 14; w <= static_cast<I4>(rec.size()); ++w)
          if (I4 n = 0; !iftoolkit::record_word_whole(rec, w, n) || (n > 0 && !held(sections, n))) {
            listed.push_back(k);
            break;
          }
        return true;
      }))
    return false;
  if (!listed.empty()) {
    const auto element_of = [&](std::size_t k) {
      const auto e = std::lower_bound(elements.refs.begin(), elements.refs.end(), references.refs[k]);
      return e != elements.refs.end() && *e == references.refs[k] ? static_cast<std::size_t>(e - elements.refs.begin())
                                                                 : elements.refs.size();
    };
    std::vector<std::size_t> of_listed;
    for (const std::size_t k : listed)
      if (const std::size_t e = element_of(k); e < elements.refs.size()) of_listed.push_back(e);
    std::vector<I4> nodes(elements.refs.size(), 0);
    if (!each_record_in_file_order(step, "GELMNT1", elements, &of_listed, [&](std::size_t e, I4 nwr) {
          nodes[e] = forces::element_nodes(record(nwr), nwr);
          return true;
        }) ||
        !each_record_in_file_order(step, "GELREF1", references, &listed, [&](std::size_t k, I4 nwr) {
          const std::size_t e = element_of(k);
          const I4 n = std::min(e < nodes.size() ? nodes[e] : 0, nwr - 13);
          const std::span<const float> rec = record(nwr);
          for (I4 j = 1; j <= n; ++j)
            if (lacking(rec, 13 + j, sections)) break;
          return true;
        }))
      return false;
  }
  if (!found) return true;
  const I4 external = external_element(element);
  const std::string where = where_is(source, "GELREF1", 2, element, ref, type, index);
  if (!whole) {
    const std::string written = platform::edit::fmt_e(value, 16, 8, 1);
    const std::string line = "Word: $$$$$$$$, Value: " + written.substr(std::min(written.find_first_not_of(' '), written.size()));
    return stop_with_error(step, {material ? "ERROR: Material No. of GELREF1 is not a whole number a record can hold"
                                           : "ERROR: Section No. of GELREF1 is not a whole number a record can hold",
                                  "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$", line, where},
                           {element, external, word});
  }
  return stop_with_error(step, {material ? "ERROR: GELREF1 names a material that no record of the model holds"
                                         : "ERROR: GELREF1 names a section or thickness that no record of the model holds",
                                "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$",
                                material ? "Word: $$$$$$$$, Material No.: $$$$$$$$" : "Word: $$$$$$$$, Section No.: $$$$$$$$",
                                where},
                         {element, external, word, number});
}

/// Materials in the selected data set (superelement REF of TYPE and INDEX, its records from SOURCE) whose
/// ELEMENTS have no GELREF1 at all: no element names them, as where the name lines of every GELREF1 were lost.
/// A model whose elements take no material from a GELREF1 (and carries a spare one) looks so too: a warning
/// names the first material and the numbers of materials and elements. False after a read that failed.
bool materials_named_by_no_element(StepFrame& step, std::size_t elements, const ModelSource& source, I4 ref, I4 type,
                                   I4 index) {
  std::vector<I4> materials;
  std::pair<std::string_view, I4> first;
  if (!numbers_held(step, referenced_groups().materials, materials, first)) return false;
  if (materials.empty() || elements == 0) return true;
  const std::string where = where_is(source, first.first, 2, first.second, ref, type, index);
  const std::string record = "Record: " + runenv::fit(first.first, 8) + ", Material No.: $$$$$$$$";
  say_lines({"WARNING: Materials that no element names: the elements have no GELREF1", record,
             "Materials: $$$$$$$$, Elements: $$$$$$$$", where},
            {first.second, static_cast<I4>(std::min<std::size_t>(materials.size(), INT32_MAX)),
             static_cast<I4>(std::min<std::size_t>(elements, INT32_MAX))},
            2);
  return true;
}

}  // namespace

bool elements_keep_references(StepFrame& step, std::span<const I4> list, const ModelSource& source) {
  HeldRecords element_records, reference_records;
  const std::vector<I4>& elements = element_records.refs;
  const std::vector<I4>& references = reference_records.refs;
  for (const I4 ref : list) {
    step.call("CSEL73");
    if (select_result_set(ref <= 1 ? 0 : ref) != 0) continue;  // passed over by the steps too
    step.call("GRES73");
    I4 type = 0, index = 0, parent = 0;
    if ((step.status = superelement_type_index(ref, work.KDHBUF, type, index, parent)) != 0) return false;
    if (index > 1) continue;  // its instances share the data set of index 1
    // The elements and the references held, with their places, from the two pointer tables: no record read,
    // whatever their order.
    step.call("GNRC73");
    if ((step.status = iftoolkit::references_held("GELREF1", reference_records.refs, &reference_records.places)) != 0)
      return false;
    if ((step.status = iftoolkit::references_held("GELMNT1", element_records.refs, &element_records.places)) != 0)
      return false;
    if (references.empty()) {
      // A model that gives its elements no GELREF1 at all.
      if (!materials_named_by_no_element(step, elements.size(), source, ref, type, index)) return false;
      continue;
    }
    // Both ascending: one merge finds a GELREF1 whose element is not there (the element's GELMNT1 was lost,
    // its lines read into the record before it, or the record means nothing) and the elements without
    // their GELREF1 in a model that gives them (one lost to the lines before it, or an element the new file
    // holds without references), named: the first one with their number.
    I4 missing = 0, first = 0;
    for (std::size_t i = 0, j = 0; i < elements.size() || j < references.size();) {
      if (j == references.size() || (i < elements.size() && elements[i] < references[j])) {
        if (missing++ == 0) first = elements[i];
        ++i;
      } else if (i == elements.size() || references[j] < elements[i]) {
        const std::string where = where_is(source, "GELREF1", 2, references[j], ref, type, index);
        return stop_with_error(step, {"ERROR: GELREF1 of an element without GELMNT1", "Int. Elem.: $$$$$$$$", where},
                               {references[j]});
      } else {
        ++i, ++j;
      }
    }
    if (missing > 0) {
      const I4 external = external_element(first);
      const std::string where = where_is(source, "GELMNT1", 3, first, ref, type, index);
      say_lines({"WARNING: Element without GELREF1, where the other elements have theirs",
                 "Int. Elem.: $$$$$$$$, Ext. Elem.: $$$$$$$$", where, "Elements without GELREF1: $$$$$$$$"},
                {first, external, missing}, 2);
      // where_is left the data base selected without a set.
      if (!source.name.empty() && (step.status = select_result_set(ref <= 1 ? 0 : ref)) != 0) return false;
    }
    if (!references_name_their_records(step, source, ref, type, index, reference_records, element_records)) return false;
  }
  step.status = select_result_set(0);
  return step.status == 0;
}

bool placement_without_inverse(StepFrame& step, I4 ref, I4 type, I4 index) {
  return stop_with_error(step, {"ERROR: RSUPTRAN of a submodel superelement has no inverse (words 3 to 18)",
                                "Superelement: $$$$$$$$, Type: $$$$$$$$, Index: $$$$$$$$"},
                         {ref, type, index});
}

I4 every_record_copied() {
  const ifrecords::NotCopied& left = ifrecords::not_copied();
  if (left.count > 0) {
    runenv::MSGPUT("ERROR: Submodel record not copied: an earlier record has its identification");
    runenv::MSGPUT("Records not copied: $$$$$$$$");
    runenv::MSGPUT(left.NREF > 0 ? "Record: $$$$$$$$ Reference values:" : "Record: $$$$$$$$");
    runenv::MSGINT(static_cast<I4>(std::min<std::int64_t>(left.count, INT32_MAX)));
    runenv::MSGSTR(left.name);
    for (I4 k = 0; k < left.NREF; ++k) runenv::MSGAIN(1, left.IREF[static_cast<std::size_t>(k)]);
    // Where the first of them stands, when it came from an interface file.
    if (left.line > 0) {
      runenv::MSGPUT("File:");
      runenv::MSGTXT(1, left.file + ",");
      runenv::MSGTXT(1, left.formatted ? "Line:" : "Record no.:");
      runenv::MSGAIN(1, static_cast<I4>(std::min<std::int64_t>(left.line, INT32_MAX)));
    }
    runenv::MSGUSE(2);
  }
  if (left.damaged.fault != ifrecords::DamagedInput::kNone) {
    report_damaged_file(left.damaged);
    return left.damaged.status();
  }
  return left.count > 0 ? -ifrecords::kAlreadyEstablished : 0;
}

I4 superelement_type_index(I4 ref, std::span<float> buf, I4& type, I4& index, I4& parent) {
  I4 nwr = 0;
  I4 s = read_record("HIERARCH", std::array{ref}, 7, buf, nwr);
  const bool hierarchy = s != ifrecords::kNoTable;
  if (!hierarchy) s = read_record("IDENT", std::array{1}, 3, buf, nwr);
  if (s != 0) return s;
  type = record_word_int_or_zero(buf, 3);
  index = hierarchy ? record_word_int_or_zero(buf, 4) : 1;
  parent = hierarchy ? record_word_int_or_zero(buf, 7) : 1;
  return 0;
}

bool list_first_level(StepFrame& step, I4& n) {
  SuperelementList& list = kdsupl();
  step.call("VIFGLS");
  iftoolkit::VIFGLS(1, "FIRST-LEVEL", static_cast<I4>(list.size()), list, n, step.status);
  if (step.status == 1) {
    // Each first-level superelement takes a place in the list.
    static_assert(std::tuple_size_v<SuperelementList> == 10000, "the message names the bound");
    return stop_with_error(step, {"ERROR: More than 10000 first-level superelements in the submodel (HIERARCH)",
                                  "Split it into submodels of 10000 first-level superelements at most"},
                           {});
  }
  return step.status == 0;
}

bool hierarchy_records_fit(StepFrame& step) {
  I4 s = select_result_set(0);
  if (s == 0) ifrecords::SFIR73("HIERARCH", 0, s);
  std::array<float, 1000>& buf = kdhbuf();
  while (s == 0) {
    I4 nwr = 0, maxw = static_cast<I4>(buf.size());
    ifrecords::GREC73(std::string_view("HIERARCH"), nwr, buf, maxw, s);
    if (s != ifrecords::kLongerThanBuffer) continue;
    // The walks read a superelement's record into the toolkit's buffer of 1000 words: 8 and its children.
    select_result_set(0);
    return stop_with_error(step, {"ERROR: HIERARCH of more than 992 children (1000 words)",
                                  "Superelement: $$$$$$$$, No. of children (word 8): $$$$$$$$",
                                  "Group its children under superelements of their own (level 2), 992 at most each"},
                           {record_word_int_or_zero(buf, 2), record_word_int_or_zero(buf, 8)});
  }
  select_result_set(0);
  return true;
}

bool superelement_words_hold(StepFrame& step, I4 ref, I4 type, I4 index) {
  if (type < 1)
    return stop_with_error(step, {"ERROR: Superelement type of the submodel (HIERARCH or IDENT word 3) is below 1",
                                  "Superelement: $$$$$$$$, Type: $$$$$$$$"}, {ref, type});
  if (index < 0)
    return stop_with_error(step, {"ERROR: Superelement index of the submodel (HIERARCH word 4) is below 0",
                                  "Superelement: $$$$$$$$, Index: $$$$$$$$"}, {ref, index});
  return true;
}

void say_load_cases_beyond(I4 ref, I4 type, I4 index, I4 nres) {
  say_lines({"ERROR: Superelement index of HIERARCH (word 4) gives load cases beyond 16777216",
             "Superelement: $$$$$$$$, Type: $$$$$$$$, Index: $$$$$$$$", "No. of result cases: $$$$$$$$"},
            {ref, type, index, nres}, 2);
}

bool load_cases_exact(I4 NRES) {
  const SubmodelHierarchy& h = hierarchy;
  for (std::size_t k = 0; k < h.ISUPIND_L.size(); ++k)
    if (std::int64_t{NRES} * std::max(h.ISUPIND_L[k], 1) > kMostLoadCase) {
      say_load_cases_beyond(h.IHREF_L[k], h.ISUPTYP_L[k], h.ISUPIND_L[k], NRES);
      return false;
    }
  return true;
}

WorkAreas& work_areas() { return work; }
SubmodelHierarchy& sub_hierarchy() { return hierarchy; }

void KDINP(I4 ISUB, I4 IFEM, FileNames& FILE_PREFIX, FileNames& FILE_NAME, FileNames& FILE_EXT, I4& NCOUPL,
           I4& IERR) {
  StepFrame step("KDINP", "submodel file reading");
  I4 n = 0;
  NCOUPL = 0;
  SuperelementList& list = kdsupl();
  step.run([&] {
    step.call("OPEN73");
    std::string word = "SCRATCH ";
    ifrecords::OPEN73(ISUB, "", std::string(runenv::trimmed(FILE_NAME[0])) + "TMP", "", word);
    if (word.substr(0, 5) == "ERROR") {
      step.status = -1;
      return;
    }
    step.call("VIFHIR");
    ifrecords::not_copied() = {};
    iftoolkit::VIFHIR("ALL", "ALL", "UPDATE", FILE_PREFIX[0], FILE_NAME[0], 0, "NONE", ISUB, IFEM, 0, step.status);
    const bool assembly = step.status == 1;
    if (step.status == 1) step.status = 0;
    // A record left out, or a file that stopped the copy, is named whatever VIFHIR made of it.
    if (const I4 copied = every_record_copied(); copied != 0) step.status = copied;
    if (step.status != 0) return;
    if (!hierarchy_records_fit(step)) return;
    if (!list_first_level(step, n)) return;
    if (n == 0 && assembly) {
      // HIERARCH records whose walk from the top meets no superelement of level 1: none to read.
      stop_with_error(step, {"ERROR: No superelement of level 1 below the submodel's top",
                             "HIERARCH: word 5 the level, word 9 on the children (0: left out)"},
                      {});
      return;
    }
    if (n == 0) {
      n = 1;
      list[0] = 0;
    } else if (assembly) {
      step.call("VIFVIN");
      const std::string ext = FILE_EXT[0].size() > 1 ? FILE_EXT[0].substr(1) : "";
      iftoolkit::VIFVIN(list, n, "ALL", "ALL", "UPDATE", FILE_PREFIX[0], ext, "NONE", ISUB, IFEM, 0, step.status);
      // VIFVIN passes over a file it cannot read: one that stopped its copy stops the task here.
      if (const I4 copied = every_record_copied(); copied != 0) step.status = copied;
      if (step.status != 0) return;
    }
    step.call("KDC_SUB_SUPH");
    KDC_SUB_SUPH(n, std::span<const I4>(list.data(), static_cast<std::size_t>(n)), step.status);
    if (step.status != 0) return;
    // No element or its references lost between the lines of the files.
    const ModelSource files{FILE_PREFIX[0], std::string(runenv::trimmed(FILE_NAME[0])), IFEM, ISUB, ""};
    if (!elements_keep_references(step, std::span<const I4>(list.data(), static_cast<std::size_t>(n)), files)) return;
    step.call("KDCLGC");
    KDCLGC(n, std::span<const I4>(list.data(), static_cast<std::size_t>(n)), NCOUPL, step.status);
  }, IERR);
}

void KDC_SUB_SUPH(I4 N, std::span<const I4> KDSUPL, I4& IERR) {
  StepFrame step("KDC_SUB_SUPH", "sub-model hierarchy creat.");
  const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
  SubmodelHierarchy& h = hierarchy;
  try {
    for (std::vector<I4>* a : {&h.IHREF_L, &h.ISUPTYP_L, &h.ISUPIND_L, &h.IHREFP_L, &h.ISUPTYP_LARGEST_INDX_L})
      a->assign(static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    step.status = 1;
    step.call("KDALI1");
    KDALI1("KDC_SUB_SUPH", "IHREF_L", N, step.status);
    step.report(IERR);
    return;
  }
  for (I4 i = 0; i < n && step.status == 0; ++i) {
    const auto k = static_cast<std::size_t>(i);
    h.IHREF_L[k] = h.IHREFP_L[k] = KDSUPL[k];
    step.call("CSEL73");
    if (const I4 s = select_result_set(KDSUPL[k]); s != 0) {
      passed_over(KDSUPL[k], s);
      continue;
    }
    step.call("GRES73");
    I4 type = 0, index = 0, parent = 0;
    step.status = superelement_type_index(KDSUPL[k], work.KDRBUF, type, index, parent);
    if (step.status != 0 || !superelement_words_hold(step, KDSUPL[k], type, index)) break;
    // Stopped here, before the long steps: the tables of a larger index would make the run slower than its
    // records.
    static_assert(kMostSubmodelIndex == 10000, "the message names the bound");
    if (index > kMostSubmodelIndex) {
      stop_with_error(step, {"ERROR: Superelement index of the submodel (HIERARCH word 4) is above 10000",
                             "Superelement: $$$$$$$$, Index: $$$$$$$$$$$"}, {KDSUPL[k], index});
      break;
    }
    h.ISUPTYP_L[k] = type;
    h.ISUPIND_L[k] = h.ISUPTYP_LARGEST_INDX_L[k] = index;
  }
  if (step.status == 0) {
    for (I4 i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (h.ISUPIND_L[k] > 1)
        for (I4 j = 0; j < n; ++j)
          if (h.ISUPIND_L[static_cast<std::size_t>(j)] == 1 && h.ISUPTYP_L[static_cast<std::size_t>(j)] == h.ISUPTYP_L[k])
            h.IHREFP_L[k] = h.IHREF_L[static_cast<std::size_t>(j)];
    }
    for (I4 i = 0; i < n; ++i)
      for (I4 j = 0; j < n; ++j)
        if (h.ISUPTYP_L[static_cast<std::size_t>(j)] == h.ISUPTYP_L[static_cast<std::size_t>(i)])
          h.ISUPTYP_LARGEST_INDX_L[static_cast<std::size_t>(i)] =
              std::max(h.ISUPTYP_LARGEST_INDX_L[static_cast<std::size_t>(i)], h.ISUPIND_L[static_cast<std::size_t>(j)]);
  }
  step.report(IERR);
}

void KDFOCC(I4 ITYPE, I4 N, std::span<const I4> KDSUPL, I4& ALIAS, I4& IERR) {
  StepFrame step("KDFOCC", "searching for alias", "GRES73");
  ALIAS = -1;
  const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
  for (I4 i = 0; i < n && ALIAS == -1 && step.status == 0; ++i) {
    const I4 ref = KDSUPL[static_cast<std::size_t>(i)];
    I4 type = 0, index = 0, parent = 0;
    step.status = superelement_type_index(ref, work.KDRBUF, type, index, parent);
    if (step.status == 0 && type == ITYPE && index == 1) ALIAS = ref;
  }
  if (step.status == 0 && ALIAS == -1) {
    runenv::MSGPUT("ERROR: Could not find first occurence of superelement type");
    runenv::MSGAIN(1, ITYPE);
    runenv::MSGUSE(2);
    step.status = -1;
    step.call("      ");
  }
  step.report(IERR);
}

void KDCLGC(I4 N, std::span<const I4> KDSUPL, I4& NCOUP, I4& IERR) {
  StepFrame step("KDCLGC", "coupling table creation");
  NCOUP = 0;
  const char* names[] = {"LGC.LNO", "LGC.NOD", "LGC.SUP", "LGC.XYZ", "LGC.NTD", "LGC.DOF", "LGC.GEL", "LGC.TRN"};
  std::array<I4, 8> f{};
  I4 lgc = 0;
  step.run([&] {
    step.call("DEGID");
    for (std::size_t k = 0; k < 8; ++k) {
      I4 kind = 0;
      ds::DEGID(names[k], lgc, f[k], kind, step.status);
      if (step.status != 0) return;
    }
    const I4 n = std::clamp<I4>(N, 0, static_cast<I4>(KDSUPL.size()));
    const bool some = kdparm().SOME_DOFS;
    for (I4 i = 0; i < n; ++i) {
      const I4 ref = KDSUPL[static_cast<std::size_t>(i)];
      step.call("CSEL73");
      if (const I4 s = select_result_set(ref); s != 0) {
        passed_over(ref, s);
        continue;
      }
      step.call("GRES73");
      I4 type = 0, index = 0, parent = 0, alias = ref;
      if ((step.status = superelement_type_index(ref, work.KDRBUF, type, index, parent)) != 0) return;
      if (index != 1) {
        step.call("KDFOCC");
        KDFOCC(type, n, KDSUPL, alias, step.status);
        if (step.status != 0) return;
      }
      step.call("SFIR73");
      I4 s = 0;
      ifrecords::SFIR73("BNBCD", 0, s);
      if (s == ifrecords::kNoTable || s == ifrecords::kEndOfGroup) continue;  // no boundary conditions here
      if (s != 0) {
        step.status = s;
        return;
      }
      bool transformed = false;
      std::array<float, 16> T{}, Tinv{};
      for (;;) {
        step.call("GREC73");
        I4 nwr = 0, maxw = 10000;
        ifrecords::GREC73(std::string_view("BNBCD"), nwr, work.KDRBUF, maxw, s);
        if (s < 0) {
          step.status = s;
          return;
        }
        if (s != 0) break;
        BoundaryCodes codes;
        I4 external = 0;
        if (!model_boundary_codes(step, work.KDRBUF, nwr, codes, external)) return;
        const I4 internal = codes.node, ndof = codes.ndof, k = codes.prescribed;
        const std::int64_t mask = codes.mask;
        if (ndof < 1) continue;
        if (k < 1 || (k != ndof && !some)) continue;
        if (ndof > 6) {
          // The transfer holds at most six degrees of freedom per node.
          runenv::MSGPUT("ERROR: Coupling node $$$$$$$$ has $$$$$$ degrees of freedom; at most 6 are possible.");
          runenv::MSGINT(internal);
          runenv::MSGINT(ndof);
          runenv::MSGUSE(2);
          step.call("      ");
          step.status = -1;
          return;
        }
        step.call("GRES73");
        if (!transformed) {
          transformed = true;
          s = read_placement("RSUPTRAN", 1, work.KDRBUF, [&] { return submodel_superelement_line(ref, type, index); });
          iftoolkit::MTXIDN(T, 4, 4);
          iftoolkit::MTXIDN(Tinv, 4, 4);
          if (s == 0) {
            std::copy_n(work.KDRBUF.begin() + 2, 16, T.begin());
            std::array<float, 24> w{};
            std::array<I4, 4> ipvt{};
            step.call("MTXINV");
            iftoolkit::MTXINV(T, 4, Tinv, w, ipvt, step.status);
            if (step.status != 0) {
              placement_without_inverse(step, ref, type, index);
              return;
            }
          } else if (s != ifrecords::kOutsideTable && s != ifrecords::kRecordEmpty && s != ifrecords::kNoTable) {
            step.status = s;
            return;
          }
        }
        step.call("DSRECN");
        I4 rec_address = -1;
        ds::DSRECN(lgc, rec_address, step.status);
        if (step.status != 0) return;
        step.call("DSXRA1");
        I4 len = 16;
        ds::DSXRA1(ds::JPUT, lgc, rec_address, f[7], T, 16, len);
        std::array<I4, 3> lno{ref, internal, 0}, nod{type, index, external}, sup{type, index, alias};
        len = 2;
        ds::DSXIA1(ds::JPUT, lgc, rec_address, f[0], lno, 2, len);
        len = 3;
        ds::DSXIA1(ds::JPUT, lgc, rec_address, f[1], nod, 3, len);
        len = 3;
        ds::DSXIA1(ds::JPUT, lgc, rec_address, f[2], sup, 3, len);
        step.call("GRES73");
        if (const I4 c = read_record("GCOORD", internal, 5); c != 0) {
          // Absent (any status but a failure): the node would have no place to be matched at.
          if (c > 0) node_without_coordinates(step, internal, external);
          else step.status = c;
          return;
        }
        const std::array<float, 4> x{work.KDRBUF[2], work.KDRBUF[3], work.KDRBUF[4], 1.0f};
        std::array<float, 4> top{};
        iftoolkit::MTXMUL(Tinv, x, top, 4, 4, 1);
        len = 3;
        ds::DSXRA1(ds::JPUT, lgc, rec_address, f[3], top, 3, len);
        std::array<I4, 2> dof{ndof, static_cast<I4>(mask)};
        len = 2;
        ds::DSXIA1(ds::JPUT, lgc, rec_address, f[5], dof, 2, len);
        float zero = 0.0f;
        ds::DSXRV1(ds::JPUT, lgc, rec_address, f[4], zero);
        std::array<I4, 4> gel{-1, 0, 0, 0};
        len = 4;
        ds::DSXIA1(ds::JPUT, lgc, rec_address, f[6], gel, 4, len);
        ++NCOUP;
      }
    }
  }, IERR);
}

}  // namespace setup
