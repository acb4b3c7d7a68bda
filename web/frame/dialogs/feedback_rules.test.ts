import { describe, expect, it } from 'vitest';
import {
  canPolish,
  canSubmitFeedback,
  checkFeedback,
  defaultTarget,
  feedbackBody,
  polishPrompt,
  submitterName,
  targetAppName,
  titleFromAnswer,
} from './feedback_rules';

const apps = [
  { id: 'vantrel', name: 'Vantrel' },
  { id: 'orbit', name: 'Orbit Run' },
];

describe('defaultTarget', () => {
  it.each([
    ['orbit', apps, 'orbit'],
    [null, apps, 'vantrel'],
    [undefined, apps, 'vantrel'],
    ['', apps, 'vantrel'],
    [null, [], 'general'],
  ])('default %j with %j apps targets %s', (defaultAppId, list, target) => {
    expect(defaultTarget(defaultAppId, list)).toBe(target);
  });
});

describe('canSubmitFeedback', () => {
  it.each([
    ['Crash', '0123456789', false, true],
    ['Crash', '  0123456789  ', false, true],
    ['Crash', '012345678', false, false],
    ['Crash', '   012345678   ', false, false],
    ['   ', '0123456789', false, false],
    ['Cr', '0123456789', false, true],
    ['Crash', '0123456789', true, false],
  ])('title %j, content %j, submitting %s: %s', (title, content, submitting, allowed) => {
    expect(canSubmitFeedback(title, content, submitting)).toBe(allowed);
  });
});

describe('checkFeedback', () => {
  it.each([
    ['', '0123456789', { kind: 'incomplete' }],
    ['Crash', '   ', { kind: 'incomplete' }],
    [' Cr ', '0123456789', { kind: 'refused', error: 'Please provide a title with at least 3 characters.' }],
    ['Crash', '012345678', { kind: 'refused', error: 'Please provide at least 10 characters of detailed feedback.' }],
    ['  Crash ', '\n0123456789 \n', { kind: 'ready', title: 'Crash', content: '0123456789' }],
  ])('title %j and content %j give %j', (title, content, result) => {
    expect(checkFeedback(title, content)).toEqual(result);
  });
});

describe('feedbackBody', () => {
  it.each([
    ['general', null],
    ['vantrel', 'vantrel'],
  ])('target %s sends appId %j', (target, appId) => {
    expect(feedbackBody(target, 'bug', 'T', 'C')).toEqual({ appId, category: 'bug', title: 'T', content: 'C' });
  });
});

describe('submitterName', () => {
  it.each([
    [{ displayName: 'Pat', email: 'pat@x.test' }, 'Pat'],
    [{ displayName: '', email: 'pat@x.test' }, 'pat@x.test'],
    [{ displayName: '', email: '' }, 'Playtester'],
    [null, 'Playtester'],
  ])('%j submits as %s', (user, name) => {
    expect(submitterName(user)).toBe(name);
  });
});

describe('canPolish', () => {
  it.each([
    ['12345', false],
    ['   12345   ', false],
    ['123456', true],
  ])('%j: %s', (content, shown) => {
    expect(canPolish(content)).toBe(shown);
  });
});

describe('targetAppName', () => {
  it.each([
    ['orbit', 'Orbit Run'],
    ['general', 'our game'],
    ['gone', 'our game'],
  ])('%s is called %s', (target, name) => {
    expect(targetAppName(target, apps)).toBe(name);
  });
});

describe('polishPrompt', () => {
  it('asks for the structure and quotes the feedback as typed', () => {
    expect(polishPrompt('bug', 'Orbit Run', 'it broke\n  twice ')).toBe(
      [
        'Reformat and polish this playtester bug feedback for "Orbit Run". Keep it clear, concise, and professional. If it is a bug, organize into:',
        '- Steps to Reproduce',
        '- Expected Behavior',
        '- Observed Behavior',
        'Here is the raw feedback:',
        '"it broke\n  twice "',
      ].join('\n'),
    );
  });
});

describe('titleFromAnswer', () => {
  it.each([
    ['# Disc collision glitch\nBody', 'Disc collision glitch'],
    ['\n\n  ## **Bold heading**  \nBody', 'Bold heading**'],
    ['- * # \n- Steps to Reproduce', 'Steps to Reproduce'],
    ['\r\n### Windows line ends\r\nBody', 'Windows line ends'],
    ['Plain first line', 'Plain first line'],
    ['#-*\n   \n', ''],
    ['x'.repeat(100), 'x'.repeat(80)],
    [`${'a'.repeat(79)}🎮 more`, `${'a'.repeat(79)}🎮`],
  ])('%j gives %j', (answer, title) => {
    expect(titleFromAnswer(answer)).toBe(title);
  });
});
