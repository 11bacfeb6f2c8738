// Everything the portal shows at once, read in as few round trips as the reads allow: the
// account's rights and its learners together, then the learner's terms and announcements
// together, then the chosen term's overview. A failure is the first one in the order the reads
// have for the user: the claim, the rights, the learners, the terms, the overview, the
// announcements.
import { FormatError } from './backend-request.js';
import { preferredTerm, textOf } from './portal-rules.js';

function valueOf(settled) {
  if (settled.status === 'rejected') throw settled.reason;
  return settled.value;
}

function offers(rows, id) {
  return id !== null && rows.some((row) => textOf(row.id) === id);
}

// The learner's terms, the term to show (the given one while offered, else the preferred one),
// its overview and the learner's announcements.
async function readLearner(service, schoolCode, learnerId, termId, today) {
  const [terms, announcements] = await Promise.allSettled([
    service.termsForStudent(learnerId), service.announcements(schoolCode, learnerId)]);
  const termRows = valueOf(terms);
  const chosen = offers(termRows, termId) ? termId : preferredTerm(termRows, today);
  const overview = chosen === null ? null : await service.overview(schoolCode, learnerId, chosen);
  return { learnerId, terms: termRows, termId: chosen, overview,
           announcements: valueOf(announcements) };
}

// The whole portal for the account, keeping the selected learner and term while they are still
// offered. `claimed` is the access the sign-in page has just claimed, so it is not claimed twice.
export async function readPortal(service, schoolCode, { learnerId = null, termId = null,
                                                         claimed = null, today }) {
  const claim = claimed ?? await service.claimAccess(schoolCode);
  if (!claim)
    throw new FormatError('This email has not been approved for portal access by the school.');
  const [access, learners] = await Promise.allSettled([
    service.myAccess(schoolCode), service.linkedStudents(schoolCode)]);
  const accessRow = valueOf(access);
  if (!accessRow) throw new FormatError('Portal access is suspended or unavailable.');
  const learnerRows = valueOf(learners);
  if (learnerRows.length === 0)
    throw new FormatError('Your account is active, but no learner has been linked yet. Contact ' +
                          'the school administrator.');
  const selected = offers(learnerRows, learnerId) ? learnerId : textOf(learnerRows[0].id);
  return { access: accessRow, learners: learnerRows,
           ...(await readLearner(service, schoolCode, selected, termId, today)) };
}

// The same snapshot for another learner, at its preferred term.
export async function readOtherLearner(service, current, schoolCode, learnerId, today) {
  return { ...current, ...(await readLearner(service, schoolCode, learnerId, null, today)) };
}

// The same snapshot for another term of the selected learner.
export async function readOtherTerm(service, current, schoolCode, termId) {
  return { ...current, termId,
           overview: await service.overview(schoolCode, current.learnerId, termId) };
}

// A right is granted only when its field is true.
export function can(snapshot, right) {
  return snapshot?.access?.[right] === true;
}

// The selected learner, or the first one.
export function selectedLearner(snapshot) {
  return snapshot.learners.find((row) => textOf(row.id) === snapshot.learnerId) ??
         snapshot.learners[0] ?? {};
}
