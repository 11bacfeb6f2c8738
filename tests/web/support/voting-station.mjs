// What a voter does at the voting station and the sentences it says, shared by its tests.
import { button, choose, sees } from './browser.mjs';

export const sentence = {
  checkCode: 'Check the voting code or ask the election officer.',
  wait: 'Too many incorrect codes on this phone. Wait one minute, then try again.',
  unavailable: 'Voting is unavailable. Ask the election officer.',
  notConfirmed: 'Submission was not confirmed. Ask the election officer before trying again. ' +
                'If it reached the server, this code cannot vote twice.',
};

// The chosen candidates of a whole ballot: the second candidate of the first position, then the
// only one of each other position.
export function wholeBallot(election) {
  return [election.names[6], ...election.names.slice(1, 6)];
}

// Chooses the whole ballot and opens its review.
export async function reviewWholeBallot(page, election) {
  await choose(page, wholeBallot(election));
  await button(page, 'Review ballot (6/6)').click();
  await sees(page, 'Review all six choices. Your final submission cannot be changed.');
}
