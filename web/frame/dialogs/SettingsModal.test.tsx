import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AiSettings } from '../ai/ai_service';
import { DEFAULT_API_BASE_URL } from '../api/base_url';
import type { CurrentUser, LauncherRelease } from '../api/types';
import type { LauncherSettings } from '../native/types';
import { maintainerP4User } from '../shell/shell_settings';
import { UI_SCALE_KEY } from '../shell/ui_scale';
import { deferred } from '../testing/deferred';

const api = vi.hoisted(() => ({ updateProfile: vi.fn(), uploadAvatar: vi.fn(), removeAvatar: vi.fn(), testConnection: vi.fn() }));
vi.mock('../api/client', async (importOriginal) => ({ ...(await importOriginal<typeof import('../api/client')>()), apiClient: api }));

const native = vi.hoisted(() => ({ invoke: vi.fn() }));
vi.mock('../native/bridge', () => ({ invokeNative: native.invoke, listenNative: vi.fn(), isNative: () => true, loadApp: vi.fn() }));

const ai = vi.hoisted(() => ({ getSettings: vi.fn(), updateSettings: vi.fn(), isConfigured: vi.fn() }));
vi.mock('../ai/ai_service', () => ({ aiService: ai }));

const resize = vi.hoisted(() => vi.fn());
vi.mock('../people/avatar_resize', () => ({ resizeAvatarImage: resize }));

// The assistant and voice tabs are built elsewhere; here they only need to hand back a copy.
vi.mock('./settings/AiAssistantTab', () => ({
  AiAssistantTab: ({ working, onChange }: { working: AiSettings; onChange: (next: AiSettings) => void }) => (
    <button type="button" onClick={() => onChange({ ...working, geminiApiKey: 'AIza-secret', claudeApiKey: 'sk-ant-secret', openaiApiKey: 'sk-secret', temperature: 0.2 })}>
      enter keys
    </button>
  ),
}));
vi.mock('./settings/VoiceAudioTab', () => ({ VoiceAudioTab: () => <p>voice tab</p> }));

const { SettingsModal, CLOSE_AFTER_SAVE_MS } = await import('./SettingsModal');
type Props = Parameters<typeof SettingsModal>[0];

const PAT = { id: 'u1', email: 'pat.lee@studio.test', displayName: 'Pat', globalRole: 'user', projectAccess: {}, tovrenBucks: 0 } as CurrentUser;
const TESTER = { ...PAT, globalRole: 'playtester' } as CurrentUser;
const SETTINGS: LauncherSettings = {
  p4Port: 'ssl:p4.studio.test:1666',
  p4User: 'pat.p4',
  defaultInstallDir: '/games',
  theme: 'dark',
  apiUrl: 'https://api.studio.test/api',
  uiScale: 100,
  kvscExecutablePath: '/opt/kvsc/kvsc',
  aiSettings: { provider: 'gemini', geminiApiKey: 'stored-secret' },
};
const AI: AiSettings = {
  provider: 'gemini',
  geminiApiKey: '',
  geminiModel: 'gemini-2.5-flash',
  claudeApiKey: '',
  claudeModel: '',
  openaiApiKey: '',
  openaiModel: '',
  useCustomModel: false,
  customModelId: '',
  enableContextInjection: true,
  temperature: 0.7,
  customSystemPrompt: '',
};

function openDialog(props: Partial<Props> = {}) {
  const all: Props = {
    settings: SETTINGS,
    initialTab: 'account',
    onSaveSettings: vi.fn(async () => undefined),
    onClose: vi.fn(),
    onOpenChangePassword: vi.fn(),
    currentVersion: '0.1.38',
    availableUpdate: null,
    onOpenUpdate: vi.fn(),
    onCheckUpdate: vi.fn(async () => undefined),
    currentUser: PAT,
    onUpdateUser: vi.fn(),
    ...props,
  };
  const view = render(<SettingsModal {...all} />);
  return { ...all, rerender: (next: Partial<Props>) => view.rerender(<SettingsModal {...all} {...next} />) };
}

const input = (label: string) => screen.getByLabelText(label, { selector: 'input' }) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const openTab = (name: string) => fireEvent.click(screen.getByRole('tab', { name }));
const selectedTab = () => screen.getByRole('tab', { selected: true }).textContent;
const savedRecord = (onSaveSettings: Props['onSaveSettings']) => vi.mocked(onSaveSettings).mock.calls.at(-1)?.[0];


beforeEach(() => {
  ai.getSettings.mockReturnValue({ ...AI });
  ai.isConfigured.mockReturnValue(false);
  document.documentElement.style.fontSize = '';
  localStorage.clear();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.resetAllMocks();
  vi.restoreAllMocks();
});

describe('SettingsModal frame', () => {
  it.each([
    [undefined, 'Profile & Account'],
    ['billing', 'Profile & Account'],
    [7, 'Profile & Account'],
    ['network_updates', 'Network & Updates'],
  ])('opening on %j shows %s', (initialTab, label) => {
    openDialog({ initialTab });
    expect(selectedTab()).toBe(label);
  });

  it('follows a new initial tab while open, normalised', () => {
    const dialog = openDialog({ initialTab: 'engines_storage' });
    dialog.rerender({ initialTab: 'source_control' });
    expect(selectedTab()).toBe('Source Control');
    dialog.rerender({ initialTab: { not: 'a tab' } });
    expect(selectedTab()).toBe('Profile & Account');
  });

  it('a playtester gets the playtester heading, five tabs and a storage tab with the games folder only', () => {
    openDialog({ currentUser: TESTER, initialTab: 'engines_storage' });
    expect(screen.getByRole('heading', { name: 'Playtester Preferences' })).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Profile & Account', 'Game Storage', 'Network & Updates', 'Voice & Audio', 'AI Assistant']);
    expect(input('Default Games Directory').value).toBe('/games');
    expect(screen.queryByLabelText('Godot Editor Executable Path')).toBeNull();
  });

  it('a playtester sent to the source-control tab sees the account tab', () => {
    openDialog({ currentUser: TESTER, initialTab: 'source_control' });
    expect(selectedTab()).toBe('Profile & Account');
    expect(screen.queryByLabelText('P4PORT (Server & Port)')).toBeNull();
  });

  it('everyone else gets the developer heading and the Godot field', () => {
    openDialog({ initialTab: 'engines_storage' });
    expect(screen.getByRole('heading', { name: 'Launcher & Developer Settings' })).toBeTruthy();
    expect(input('Godot Editor Executable Path')).toBeTruthy();
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('with an assistant key configured %s the tab carries %s dots', (configured, count) => {
    ai.isConfigured.mockReturnValue(configured);
    openDialog();
    expect(screen.queryAllByTitle('API Key Configured')).toHaveLength(count);
  });

  it.each([
    ['an account with a display name', '', PAT, 'Pat'],
    ['an account without one', '', { ...PAT, displayName: '' }, 'pat.lee'],
    ["the maintainer's Perforce user", maintainerP4User(), PAT, 'Pat'],
    ['an own Perforce user', 'pat.p4', PAT, 'pat.p4'],
    ['the maintainer account', '', { ...PAT, displayName: 'Tovren Maintainer' }, ''],
    ['nobody signed in', '', null, ''],
  ])('P4USER for %s opens as %j and nothing is saved on close', (_name, p4User, currentUser, shown) => {
    const dialog = openDialog({ settings: { ...SETTINGS, p4User }, currentUser: currentUser as CurrentUser | null, initialTab: 'source_control' });
    expect(input('P4USER (Perforce Username)').value).toBe(shown);
    screen.getAllByRole('button', { name: 'Close' }).forEach((button) => fireEvent.click(button));
    expect(dialog.onClose).toHaveBeenCalledTimes(2);
    expect(dialog.onSaveSettings).not.toHaveBeenCalled();
  });
});

describe('saving', () => {
  it('sends a changed display name first, then the settings, then the assistant copy once they are written, and closes 700 ms later', async () => {
    vi.useFakeTimers();
    const profile = deferred<CurrentUser>();
    api.updateProfile.mockReturnValue(profile.promise);
    const dialog = openDialog();
    type('Display Name', ' Patricia ');
    click('Save Settings');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(api.updateProfile).toHaveBeenCalledWith('Patricia');
    expect(ai.updateSettings).not.toHaveBeenCalled();
    expect(dialog.onSaveSettings).not.toHaveBeenCalled();

    profile.resolve({ ...PAT, displayName: 'Patricia' });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(dialog.onUpdateUser).toHaveBeenCalledWith({ ...PAT, displayName: 'Patricia' });
    expect(ai.updateSettings).toHaveBeenCalledWith(AI);
    expect(vi.mocked(dialog.onSaveSettings).mock.invocationCallOrder[0]).toBeLessThan(ai.updateSettings.mock.invocationCallOrder[0]);
    expect(screen.getByText('Settings Saved!')).toBeTruthy();

    await act(() => vi.advanceTimersByTimeAsync(699));
    expect(dialog.onClose).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('Settings Saved!')).toBeNull();
  });

  it('pressing Enter in a field saves too', async () => {
    const dialog = openDialog({ initialTab: 'source_control' });
    type('P4PORT (Server & Port)', 'ssl:other.test:1666');
    fireEvent.submit(input('P4PORT (Server & Port)').form!);
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalledTimes(1));
    expect(savedRecord(dialog.onSaveSettings)?.p4Port).toBe('ssl:other.test:1666');
  });

  it('a failed profile update still reports success and closes', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    api.updateProfile.mockRejectedValue(new Error('Not authenticated'));
    const dialog = openDialog();
    type('Display Name', 'Patricia');
    click('Save Settings');
    expect(await screen.findByText('Settings Saved!')).toBeTruthy();
    expect(logged).toHaveBeenCalledWith('Failed to save display name:', expect.objectContaining({ message: 'Not authenticated' }));
    expect(dialog.onUpdateUser).not.toHaveBeenCalled();
    await waitFor(() => expect(dialog.onClose).toHaveBeenCalled());
  });

  it.each([
    ['the launcher\'s words', 'Failed to write launcher_settings.json: No space left on device (os error 28)', 'Settings could not be saved: Failed to write launcher_settings.json: No space left on device (os error 28).'],
    ['a cause that ends its sentence', new Error('The disk is full.'), 'Settings could not be saved: The disk is full.'],
  ])('a failed settings write (%s) keeps the dialog open with the form as typed and says why', async (_name, failure, text) => {
    vi.useFakeTimers();
    const write = deferred<void>();
    const onSaveSettings = vi.fn(() => write.promise);
    const dialog = openDialog({ initialTab: 'source_control', onSaveSettings });
    type('P4PORT (Server & Port)', 'ssl:typed.test:1666');
    click('Save Settings');
    await act(() => vi.advanceTimersByTimeAsync(0));
    // Nothing is reported before the launcher answers, and a second save waits for it.
    expect(screen.queryByRole('status')).toBeNull();
    expect((screen.getByRole('button', { name: 'Save Settings' }) as HTMLButtonElement).disabled).toBe(true);
    write.reject(failure);
    await act(() => vi.advanceTimersByTimeAsync(CLOSE_AFTER_SAVE_MS * 2));
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(screen.queryByText('Settings Saved!')).toBeNull();
    expect(dialog.onClose).not.toHaveBeenCalled();
    expect(ai.updateSettings).not.toHaveBeenCalled();
    expect(input('P4PORT (Server & Port)').value).toBe('ssl:typed.test:1666');

    // The next attempt clears the message and, written, reports success as usual.
    onSaveSettings.mockResolvedValue(undefined);
    click('Save Settings');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Settings Saved!')).toBeTruthy();
    expect(savedRecord(onSaveSettings)?.p4Port).toBe('ssl:typed.test:1666');
    await act(() => vi.advanceTimersByTimeAsync(CLOSE_AFTER_SAVE_MS));
    expect(dialog.onClose).toHaveBeenCalledTimes(1);
  });

  it('an unchanged display name is not sent', async () => {
    const dialog = openDialog();
    type('Display Name', ' Pat ');
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    expect(api.updateProfile).not.toHaveBeenCalled();
  });

  it('the saved assistant settings never hold a provider key, stored or typed', async () => {
    const dialog = openDialog({ initialTab: 'ai_assistant' });
    click('enter keys');
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    const record = savedRecord(dialog.onSaveSettings)!;
    expect(JSON.stringify(record)).not.toMatch(/secret/);
    expect(record.aiSettings).toEqual({ ...AI, geminiApiKey: undefined, claudeApiKey: undefined, openaiApiKey: undefined, temperature: 0.2 });
    expect(ai.updateSettings).toHaveBeenCalledWith(expect.objectContaining({ claudeApiKey: 'sk-ant-secret', temperature: 0.2 }));
  });

  it('an empty P4PORT is stored from the account tab but refused by the form check on its own tab', async () => {
    const dialog = openDialog({ initialTab: 'source_control' });
    type('P4PORT (Server & Port)', '');
    click('Save Settings');
    await act(async () => undefined);
    expect(dialog.onSaveSettings).not.toHaveBeenCalled();
    expect(screen.queryByText('Settings Saved!')).toBeNull();

    openTab('Profile & Account');
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    expect(savedRecord(dialog.onSaveSettings)?.p4Port).toBe('');
  });
});

describe('account tab', () => {
  it('a one-character name is refused by Update Name but sent by Save Settings', async () => {
    api.updateProfile.mockResolvedValue({ ...PAT, displayName: 'X' });
    const dialog = openDialog();
    type('Display Name', ' X ');
    click('Update Name');
    expect(screen.getByRole('alert').textContent).toBe('Display name must be at least 2 characters.');
    expect(api.updateProfile).not.toHaveBeenCalled();
    click('Save Settings');
    await waitFor(() => expect(api.updateProfile).toHaveBeenCalledWith('X'));
    expect(dialog.onUpdateUser).toHaveBeenCalled();
  });

  it('Update Name is enabled only for a changed name and confirms for 3 seconds', async () => {
    vi.useFakeTimers();
    api.updateProfile.mockResolvedValue({ ...PAT, displayName: 'Patricia' });
    const dialog = openDialog();
    const button = screen.getByRole('button', { name: 'Update Name' }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    type('Display Name', 'Patricia');
    expect(button.disabled).toBe(false);
    click('Update Name');
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(dialog.onUpdateUser).toHaveBeenCalledWith({ ...PAT, displayName: 'Patricia' });
    expect(screen.getByRole('status').textContent).toBe('Display name updated!');
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(screen.queryByText('Display name updated!')).toBeNull();
  });

  it.each([
    ['the web API text', new Error('Display name already taken'), 'Display name already taken'],
    ['the fallback', new Error(''), 'Failed to update display name'],
  ])('a refused name shows %s', async (_name, failure, shown) => {
    api.updateProfile.mockRejectedValue(failure);
    openDialog();
    type('Display Name', 'Patricia');
    click('Update Name');
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
  });

  it('an uploaded avatar updates the account, reports its size for 4 seconds and empties the chooser', async () => {
    vi.useFakeTimers();
    const blob = new Blob(['x'], { type: 'image/webp' });
    resize.mockResolvedValue({ blob, sizeBytes: 20_992 });
    api.uploadAvatar.mockResolvedValue({ avatarUrl: '/a.webp', user: { ...PAT, avatarUrl: '/a.webp' } });
    const dialog = openDialog();
    const chooser = screen.getByTestId('avatar-file') as HTMLInputElement;
    expect(chooser.accept).toBe('image/*');
    const file = new File(['png'], 'me.png', { type: 'image/png' });
    fireEvent.change(chooser, { target: { files: [file] } });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(resize).toHaveBeenCalledWith(file, 256, 0.85);
    expect(api.uploadAvatar).toHaveBeenCalledWith(blob);
    expect(dialog.onUpdateUser).toHaveBeenCalledWith({ ...PAT, avatarUrl: '/a.webp' });
    expect(screen.getByRole('status').textContent).toBe('Avatar updated! (21 KB auto-scaled)');
    expect(chooser.value).toBe('');
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('a failed upload logs, shows the message until the next attempt and frees the controls', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    resize.mockRejectedValue(new Error('Please select a valid image file (PNG, JPG, WebP, etc.)'));
    const dialog = openDialog();
    fireEvent.change(screen.getByTestId('avatar-file'), { target: { files: [new File(['t'], 'notes.txt', { type: 'text/plain' })] } });
    expect((await screen.findByRole('alert')).textContent).toBe('Please select a valid image file (PNG, JPG, WebP, etc.)');
    expect(logged).toHaveBeenCalledWith('Failed to upload avatar:', expect.any(Error));
    expect(api.uploadAvatar).not.toHaveBeenCalled();
    expect(dialog.onUpdateUser).not.toHaveBeenCalled();
    expect((screen.getByRole('button', { name: /Upload Avatar/ }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('Remove and the custom mark appear only with an avatar; removing updates the account', async () => {
    api.removeAvatar.mockResolvedValue({ user: PAT });
    const dialog = openDialog();
    expect(screen.queryByRole('button', { name: /Remove/ })).toBeNull();
    dialog.rerender({ currentUser: { ...PAT, avatarUrl: '/a.webp' } });
    expect(screen.getByText('Custom Avatar Active')).toBeTruthy();
    click('Remove');
    expect((await screen.findByRole('status')).textContent).toBe('Avatar removed.');
    expect(dialog.onUpdateUser).toHaveBeenCalledWith(PAT);
  });

  it.each([
    [{ globalRole: 'admin' }, 'ORVEL MANAGER'],
    [{ globalRole: 'user' }, 'USER'],
    [{ globalRole: '' }, 'PLAYTESTER'],
  ])('role %j shows the badge %s', (fields, badge) => {
    openDialog({ currentUser: { ...PAT, ...fields } as CurrentUser });
    expect(screen.getByTestId('role-badge').textContent).toBe(badge);
  });

  it('signed out shows "Not signed in"', () => {
    openDialog({ currentUser: null });
    expect(screen.getByTestId('account-email').textContent).toBe('Not signed in');
  });

  it('Change Password closes the dialog before opening the password dialog', () => {
    const dialog = openDialog();
    click('Change Password');
    expect(vi.mocked(dialog.onClose).mock.invocationCallOrder[0]).toBeLessThan(vi.mocked(dialog.onOpenChangePassword!).mock.invocationCallOrder[0]);
  });

  it('a preset applies and saves at once, without the assistant keys', () => {
    const dialog = openDialog();
    fireEvent.click(screen.getByRole('button', { name: /Cozy/ }));
    expect(document.documentElement.style.fontSize).toBe('108%');
    expect(localStorage.getItem(UI_SCALE_KEY)).toBe('108');
    const record = savedRecord(dialog.onSaveSettings)!;
    expect(record.uiScale).toBe(108);
    expect(JSON.stringify(record)).not.toMatch(/secret/);
    expect(screen.getByTestId('scale-badge').textContent).toBe('108%');
    expect(screen.getByRole('button', { name: /Cozy/ }).getAttribute('aria-pressed')).toBe('true');
  });

  it('a preset whose write fails says so', async () => {
    openDialog({ onSaveSettings: vi.fn(async () => Promise.reject('Failed to write launcher_settings.json: No space left on device')) });
    fireEvent.click(screen.getByRole('button', { name: /Cozy/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('Settings could not be saved: Failed to write launcher_settings.json: No space left on device.');
  });

  it('the slider applies at once but is only saved with the settings', () => {
    const dialog = openDialog();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '97' } });
    expect(document.documentElement.style.fontSize).toBe('97%');
    expect(localStorage.getItem(UI_SCALE_KEY)).toBe('97');
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[1]);
    expect(dialog.onClose).toHaveBeenCalled();
    expect(dialog.onSaveSettings).not.toHaveBeenCalled();
    expect(document.documentElement.style.fontSize).toBe('97%');
  });
});

describe('source control tab', () => {
  it('an emptied kvsc path is saved as empty text and checked as null', async () => {
    native.invoke.mockResolvedValue({ isCliInstalled: true, cliPath: '/usr/bin/kvsc', cliVersion: 'kvsc 1.4.2', isGuiInstalled: false, guiPath: null });
    const dialog = openDialog({ initialTab: 'source_control' });
    type('KVSC CLI Executable (kvsc.exe)', '');
    click('Check Binaries');
    expect((screen.getByRole('button', { name: 'Check Binaries' }) as HTMLButtonElement).disabled).toBe(true);
    expect((await screen.findByTestId('kvsc-status')).textContent).toBe('CLI: kvsc 1.4.2GUI App: Not Found');
    expect(native.invoke).toHaveBeenCalledWith('kvsc_check_status', { customCliPath: null, customGuiPath: null });
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    expect(savedRecord(dialog.onSaveSettings)?.kvscExecutablePath).toBe('');
  });

  it('a failed check shows nothing detected, and the result outlasts a tab switch', async () => {
    native.invoke.mockRejectedValue('kvsc_check_status failed');
    openDialog({ initialTab: 'source_control' });
    click('Check Binaries');
    expect((await screen.findByTestId('kvsc-status')).textContent).toBe('CLI: Not DetectedGUI App: Not Found');
    expect(native.invoke).toHaveBeenCalledWith('kvsc_check_status', { customCliPath: '/opt/kvsc/kvsc', customGuiPath: null });
    openTab('Profile & Account');
    openTab('Source Control');
    expect(screen.getByTestId('kvsc-status').textContent).toBe('CLI: Not DetectedGUI App: Not Found');
  });
});

describe('network tab', () => {
  it('an emptied address shows the built-in one, is probed there and saved empty', async () => {
    api.testConnection.mockResolvedValue({ success: false, message: 'Server returned HTTP 502' });
    const dialog = openDialog({ initialTab: 'network_updates' });
    expect(input('API Base Worker URL').value).toBe('https://api.studio.test/api');
    type('API Base Worker URL', '');
    expect(input('API Base Worker URL').value).toBe(DEFAULT_API_BASE_URL);
    click('Test Connection');
    expect((await screen.findByRole('status')).textContent).toBe('Server returned HTTP 502');
    expect(api.testConnection).toHaveBeenCalledWith(DEFAULT_API_BASE_URL);
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    expect(savedRecord(dialog.onSaveSettings)?.apiUrl).toBe('');
  });

  it('a successful test without a message says so', async () => {
    api.testConnection.mockResolvedValue({ success: true, message: '' });
    openDialog({ initialTab: 'network_updates' });
    click('Test Connection');
    expect((await screen.findByRole('status')).textContent).toBe('Connected successfully');
  });

  it('an empty version reads v0.1.0; a failed check says so in the status line', async () => {
    const check = deferred<void>();
    const onCheckUpdate = vi.fn(() => check.promise);
    openDialog({ initialTab: 'network_updates', currentVersion: '', onCheckUpdate });
    expect(screen.getByText('v0.1.0')).toBeTruthy();
    expect(screen.getByTestId('update-status').textContent).toBe('Running the latest desktop build');
    click('Check for Updates');
    expect((screen.getByRole('button', { name: 'Checking...' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => check.reject(new Error('offline')));
    expect(screen.getByTestId('update-status').textContent).toBe('Failed to check for updates');
    expect(screen.getByRole('button', { name: 'Check for Updates' })).toBeTruthy();
  });

  it('with an update available it offers the install, which closes the dialog first', () => {
    const dialog = openDialog({ initialTab: 'network_updates', availableUpdate: { version: '0.2.0' } as LauncherRelease });
    expect(screen.getByTestId('update-status').textContent).toBe('Update v0.2.0 is available!');
    expect(screen.queryByRole('button', { name: 'Check for Updates' })).toBeNull();
    click('Install v0.2.0');
    expect(vi.mocked(dialog.onClose).mock.invocationCallOrder[0]).toBeLessThan(vi.mocked(dialog.onOpenUpdate!).mock.invocationCallOrder[0]);
  });

  it('the test notification reports its outcome for 6 seconds', async () => {
    vi.useFakeTimers();
    native.invoke.mockResolvedValueOnce(null).mockRejectedValueOnce('no notification daemon');
    openDialog({ initialTab: 'network_updates' });
    click('Send Test Notification');
    expect(screen.getByRole('button', { name: 'Sending Test Toast...' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(native.invoke).toHaveBeenCalledWith('send_desktop_notification', {
      title: '🎮 Test Notification: Tovren Launcher',
      body: 'Desktop OS notifications are active! You will receive match alerts and incoming messages.',
    });
    expect(screen.getByText('Notification sent! Check your Linux desktop notifications.')).toBeTruthy();
    click('Send Test Notification');
    await act(() => vi.advanceTimersByTimeAsync(5999));
    expect(screen.getByText('Notification error: no notification daemon')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByText(/Notification error/)).toBeNull();
  });

  it('switching notifications off hides the test and is saved', async () => {
    const dialog = openDialog({ initialTab: 'network_updates', settings: { ...SETTINGS, desktopNotificationsEnabled: undefined } });
    const toggle = screen.getByRole('switch', { name: 'Desktop OS Notifications' });
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle);
    expect(screen.queryByRole('button', { name: 'Send Test Notification' })).toBeNull();
    click('Save Settings');
    await waitFor(() => expect(dialog.onSaveSettings).toHaveBeenCalled());
    expect(savedRecord(dialog.onSaveSettings)?.desktopNotificationsEnabled).toBe(false);
  });
});
