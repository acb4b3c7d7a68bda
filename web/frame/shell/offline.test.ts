import { describe, expect, it } from 'vitest';
import { networkFailure, serverFailure, timeoutFailure } from '../api/failures';
import { ReplyShapeError } from '../api/read_reply';
import { initialNav, type NavState } from './navigation';
import { offlineNoticeText, serviceNeededText, serviceViewOf } from './offline';

const STILL = 'You are still signed in: your library and installed games keep working.';

describe('the notice while the web API is out of reach', () => {
  it.each([
    ['no connection', networkFailure(new TypeError('Failed to fetch')), `The web service cannot be reached. ${STILL}`],
    ['no answer in time', timeoutFailure(30_000), `The web service did not answer within 30 seconds. ${STILL}`],
    ['a failure of its own', serverFailure(503), `The web service failed to handle the request (HTTP 503). ${STILL}`],
    ['a reply it cannot read', new ReplyShapeError("The web API's reply holds no readable account (user)."), `The web API's reply holds no readable account (user). ${STILL}`],
    ['anything else', new Error('Failed to fetch'), `The web service cannot be reached. ${STILL}`],
  ])('%s', (_name, failure, text) => {
    expect(offlineNoticeText(failure)).toBe(text);
  });
});

describe('which view needs the service', () => {
  const nav = (changes: Partial<NavState>) => ({ ...initialNav('player'), ...changes });
  it.each([
    ['direct messages', nav({ isDMsActive: true }), true, 'dms'],
    ['the Greenlight Arena', nav({ isGreenlightActive: true }), false, 'greenlight'],
    ["a title's chat", nav({ activeTab: 'chat' }), true, 'chat'],
    ['the catalogue (local copy)', nav({ isBrowseActive: true, activeTab: 'chat' }), false, null],
    ["a title's overview (installed games)", nav({ activeTab: 'packaged' }), true, null],
    ['nothing selected', nav({ activeTab: 'chat' }), false, null],
  ])('%s', (_name, state, titleShown, view) => {
    expect(serviceViewOf(state, titleShown)).toBe(view);
  });

  it('each says so in words of its own', () => {
    expect(serviceNeededText('chat')).toBe('Chat needs the web service, which cannot be reached right now.');
  });
});
