import { describe, expect, it } from 'vitest';
import type { AiSettings } from '../../ai/ai_service';
import { DEFAULT_API_BASE_URL } from '../../api/base_url';
import type { CurrentUser, LauncherRelease } from '../../api/types';
import type { LauncherSettings } from '../../native/types';
import {
  apiAddress,
  changedDisplayName,
  connectionResultText,
  kvscStatusLines,
  notificationErrorText,
  notificationSentText,
  settingsForSave,
  shownScale,
  shownTab,
  sliderScale,
  studioRole,
  tabsFor,
  updateButton,
  updateStatusText,
  versionText,
} from './settings_rules';

const user = { id: 'u1', email: 'pat@x.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const release = { version: '0.2.0' } as LauncherRelease;

describe('tabs', () => {
  it('a playtester has five tabs and the storage tab under its own name', () => {
    expect(tabsFor(true).map((tab) => tab.label)).toEqual(['Profile & Account', 'Game Storage', 'Network & Updates', 'Voice & Audio', 'AI Assistant']);
    expect(tabsFor(false).map((tab) => tab.id)).toEqual(['account', 'source_control', 'engines_storage', 'network_updates', 'voice_audio', 'ai_assistant']);
    expect(tabsFor(false)[2].label).toBe('Engines & Storage');
  });

  it.each([
    [undefined, false, 'account'],
    [null, false, 'account'],
    [3, false, 'account'],
    ['Source_Control', false, 'account'],
    ['source_control', false, 'source_control'],
    ['ai_assistant', true, 'ai_assistant'],
    ['source_control', true, 'account'],
  ])('%j for a playtester %s shows %s', (requested, playtester, expected) => expect(shownTab(requested, playtester)).toBe(expected));
});

describe('settingsForSave', () => {
  it('leaves every provider key out and keeps the rest', () => {
    const assistant = { provider: 'claude', geminiApiKey: 'g', claudeApiKey: 'c', openaiApiKey: 'o', claudeModel: 'm', temperature: 0.3 } as AiSettings;
    const working = { p4Port: 'ssl:p:1666', p4User: 'pat', defaultInstallDir: '/g', theme: 'dark', aiSettings: { geminiApiKey: 'old' } } as LauncherSettings;
    const record = settingsForSave(working, assistant);
    expect(record.aiSettings).toEqual({ provider: 'claude', claudeModel: 'm', temperature: 0.3 });
    expect({ ...record, aiSettings: undefined }).toEqual({ ...working, aiSettings: undefined });
    expect(assistant.claudeApiKey).toBe('c');
  });
});

describe('account rules', () => {
  it.each([
    ['  Nova ', 'Nova'],
    ['Pat', null],
    [' Pat ', null],
    ['   ', null],
    ['X', 'X'],
  ])('display name field %j changes it to %j', (field, expected) => expect(changedDisplayName(field, user)).toBe(expected));

  it('signed out, any non-blank name counts as a change', () => expect(changedDisplayName('Pat', null)).toBe('Pat'));

  it.each([
    ['admin', 'Orvel Manager', 'red'],
    ['user', 'User', 'purple'],
    ['playtester', 'Playtester', 'blue'],
    ['moderator', 'Moderator', 'blue'],
    [undefined, 'Playtester', 'blue'],
    ['', 'Playtester', 'blue'],
  ])('role %j reads %s in %s', (role, label, tone) => expect(studioRole(role)).toEqual({ label, tone }));

  it.each([
    [undefined, 100],
    [0, 100],
    [Number.NaN, 100],
    [97, 97],
  ])('scale %s is shown as %s', (value, expected) => expect(shownScale(value)).toBe(expected));

  it.each([
    ['97', 97],
    ['', 100],
    ['0', 100],
    ['abc', 100],
  ])('slider %j gives %s', (text, expected) => expect(sliderScale(text)).toBe(expected));
});

describe('check results', () => {
  it.each([
    [{ isCliInstalled: true, cliVersion: 'kvsc 1.4.2', isGuiInstalled: true }, 'CLI: kvsc 1.4.2', 'GUI App: Available'],
    [{ isCliInstalled: true, cliVersion: null, isGuiInstalled: false }, 'CLI: Available', 'GUI App: Not Found'],
    [{ isCliInstalled: false, cliVersion: 'stale', isGuiInstalled: false }, 'CLI: Not Detected', 'GUI App: Not Found'],
  ])('kvsc %j reads %s / %s', (status, cli, gui) => {
    const lines = kvscStatusLines({ cliPath: null, guiPath: null, ...status });
    expect([lines.cli, lines.gui]).toEqual([cli, gui]);
  });

  it.each([
    ['', DEFAULT_API_BASE_URL],
    [undefined, DEFAULT_API_BASE_URL],
    ['https://api.studio.test/api', 'https://api.studio.test/api'],
  ])('API address %j is %s', (apiUrl, expected) => expect(apiAddress(apiUrl)).toBe(expected));

  it.each([
    [{ success: true, message: 'Connected (server time: 1)' }, 'Connected (server time: 1)'],
    [{ success: true, message: '' }, 'Connected successfully'],
    [{ success: false }, 'Connection failed'],
  ])('connection result %j reads %s', (result, expected) => expect(connectionResultText(result)).toBe(expected));

  it.each([
    [new Error('D-Bus down'), 'Notification error: D-Bus down'],
    ['no notification daemon', 'Notification error: no notification daemon'],
    [new Error(''), 'Notification error: Error'],
    [{ message: 'plain object' }, 'Notification error: plain object'],
  ])('notification failure %j reads %s', (error, expected) => expect(notificationErrorText(error)).toBe(expected));

  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36', 'Notification sent! Check your Linux desktop notifications.'],
    ['Mozilla/5.0 (linux) AppleWebKit/537.36 (KHTML, like Gecko) jsdom/29.1.1', 'Notification sent! Check your Linux desktop notifications.'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0', 'Notification sent! Check your Windows desktop & Action Center.'],
  ])('a notification sent from %s reads %s', (userAgent, expected) => expect(notificationSentText(userAgent)).toBe(expected));
});

describe('version and update', () => {
  it.each([
    ['', 'v0.1.0'],
    ['0.1.38', 'v0.1.38'],
  ])('version %j reads %s', (version, expected) => expect(versionText(version)).toBe(expected));

  it.each([
    [release, 'Failed to check for updates', 'Update v0.2.0 is available!'],
    [null, 'Failed to check for updates', 'Failed to check for updates'],
    [null, null, 'Running the latest desktop build'],
  ])('status with %j and error %j', (update, error, expected) => expect(updateStatusText(update, error)).toBe(expected));

  it.each([
    [release, true, true, { kind: 'install', label: 'Install v0.2.0' }],
    [release, false, true, { kind: 'check' }],
    [null, true, true, { kind: 'check' }],
    [null, true, false, { kind: 'none' }],
  ])('button for %j, install %s, check %s', (update, canInstall, canCheck, expected) => expect(updateButton(update, canInstall, canCheck)).toEqual(expected));
});
