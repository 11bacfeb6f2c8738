// A file the network lost while the voting station loaded: the station says it is a connection
// problem, and what it did not get is asked for afresh at the next press, so that it works as soon
// as the network is back. Each case opens a browser context of its own.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { backendUrl, siteFile } from './support/backend.mjs';
import { enterCode, button, noScriptErrors, openPage, sees, shownError, useBrowser } from './support/browser.mjs';
import { openElection } from './support/election.mjs';
import { cutOff, lost } from './support/lost-files.mjs';

const shared = useBrowser();

test('the voting station recovers from a lost file at the next press', async (t) => {
  await t.test('station.js: "Try again" brings the station', async () => {
    const election = await openElection();
    const page = await openPage(shared.browser);
    const cut = await cutOff(page, await siteFile('station.js'));
    await page.goto(election.link);
    await sees(page, lost);
    cut.restore();
    await button(page, 'Try again').click();
    await enterCode(page, election.codes[0]);
    await sees(page, 'Choose one candidate for every position. Your choices are private.');
    noScriptErrors(page);
    await page.context().close();
  });

  await t.test('config.json: the next "Open my ballot" asks for it again', async () => {
    const election = await openElection();
    const page = await openPage(shared.browser);
    const settings = await cutOff(page, `${backendUrl}/config.json`);
    await page.goto(election.link);
    await enterCode(page, election.codes[0]);
    assert.equal(await shownError(page), 'Voting unavailable. Check your code or ask the election officer.');
    settings.restore();
    await button(page, 'Open my ballot').click();
    await sees(page, 'Choose one candidate for every position. Your choices are private.');
    noScriptErrors(page);
    await page.context().close();
  });
});
