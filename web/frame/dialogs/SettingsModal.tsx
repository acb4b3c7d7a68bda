// The settings dialog: launcher settings and the signed-in account. The dialog edits a copy of
// the shell's settings taken when it opens and hands the whole record back on save; account
// changes go straight to the web API. A save is done only once the launcher has written it: a
// failed write keeps the dialog open with the form as typed and says why.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { aiService, type AiSettings } from '../ai/ai_service';
import { apiClient } from '../api/client';
import { withCause } from '../api/failures';
import type { CurrentUser, LauncherRelease } from '../api/types';
import type { LauncherSettings } from '../native/types';
import type { SettingsTab } from '../shell/navigation';
import { withAccountP4User } from '../shell/shell_settings';
import { applyUiScale } from '../shell/ui_scale';
import { pageStorage } from '../storage/page_storage';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { AccountTab } from './settings/AccountTab';
import { AiAssistantTab } from './settings/AiAssistantTab';
import { EnginesStorageTab } from './settings/EnginesStorageTab';
import { NetworkUpdatesTab } from './settings/NetworkUpdatesTab';
import { changedDisplayName, headingFor, isPlaytester, settingsForSave, shownScale, shownTab, sliderScale, tabsFor } from './settings/settings_rules';
import { SourceControlTab } from './settings/SourceControlTab';
import { useAccountActions } from './settings/useAccountActions';
import { useToolChecks } from './settings/useToolChecks';
import { VoiceAudioTab } from './settings/VoiceAudioTab';

export const CLOSE_AFTER_SAVE_MS = 700;

export interface SettingsModalProps {
  settings: LauncherSettings;
  // Any value: the dialog shows the first tab for anything it does not know.
  initialTab?: unknown;
  onSaveSettings: (settings: LauncherSettings) => Promise<void>;
  onClose: () => void;
  onOpenChangePassword?: () => void;
  currentVersion: string;
  availableUpdate: LauncherRelease | null;
  onOpenUpdate?: () => void;
  onCheckUpdate?: () => Promise<void>;
  currentUser: CurrentUser | null;
  onUpdateUser: (user: CurrentUser) => void;
}

function saveFailureText(error: unknown): string {
  return withCause('Settings could not be saved', error);
}

export function SettingsModal(props: SettingsModalProps) {
  const { settings, initialTab, onSaveSettings, onClose, onOpenChangePassword, currentVersion, availableUpdate, onOpenUpdate, onCheckUpdate, currentUser, onUpdateUser } = props;
  const playtester = isPlaytester(currentUser);
  const [activeTab, setActiveTab] = useState<SettingsTab>(() => shownTab(initialTab, playtester));
  const [working, setWorking] = useState<LauncherSettings>(() => withAccountP4User(settings, currentUser).settings);
  const [assistant, setAssistant] = useState<AiSettings>(() => aiService.getSettings());
  const [nameField, setNameField] = useState(() => currentUser?.displayName ?? '');
  const [saved, setSaved] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const account = useAccountActions(currentUser, onUpdateUser);
  const checks = useToolChecks(onCheckUpdate);
  const saving = useRef(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    setActiveTab(shownTab(initialTab, playtester));
  }, [initialTab, playtester]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (closeTimer.current) clearTimeout(closeTimer.current);
    };
  }, []);

  const edit = (patch: Partial<LauncherSettings>) => setWorking((current) => ({ ...current, ...patch }));
  const scale = shownScale(working.uiScale);
  const heading = headingFor(playtester);

  function applyScale(value: number, save: boolean) {
    const next = { ...working, uiScale: value };
    setWorking(next);
    applyUiScale(value, document.documentElement, pageStorage);
    if (!save) return;
    setSaveError(null);
    onSaveSettings(settingsForSave(next, assistant)).catch((error: unknown) => {
      if (mounted.current) setSaveError(saveFailureText(error));
    });
  }

  async function save(event: FormEvent) {
    event.preventDefault();
    // Enter pressed again while the display name is still being sent must not save twice.
    if (saving.current) return;
    saving.current = true;
    setSaveError(null);
    setBusy(true);
    const name = changedDisplayName(nameField, currentUser);
    if (name !== null) {
      try {
        onUpdateUser(await apiClient.updateProfile(name));
      } catch (error) {
        console.error('Failed to save display name:', error);
      }
    }
    try {
      await onSaveSettings(settingsForSave(working, assistant));
    } catch (error) {
      saving.current = false;
      if (!mounted.current) return;
      setBusy(false);
      setSaveError(saveFailureText(error));
      return;
    }
    // The assistant's own store takes its part with the rest, not before a failed write.
    aiService.updateSettings(assistant);
    if (!mounted.current) return;
    setBusy(false);
    setSaved(true);
    closeTimer.current = setTimeout(() => {
      saving.current = false;
      setSaved(false);
      onClose();
    }, CLOSE_AFTER_SAVE_MS);
  }

  const thenOpen = (open: (() => void) | undefined) =>
    open &&
    (() => {
      onClose();
      open();
    });

  function body() {
    switch (activeTab) {
      case 'account':
        return (
          <AccountTab
            user={currentUser}
            nameField={nameField}
            onNameField={setNameField}
            actions={account}
            onChangePassword={thenOpen(onOpenChangePassword)}
            scale={scale}
            onPreset={(value) => applyScale(value, true)}
            onSlide={(text) => applyScale(sliderScale(text), false)}
          />
        );
      case 'source_control':
        return <SourceControlTab working={working} edit={edit} checks={checks} />;
      case 'engines_storage':
        return <EnginesStorageTab working={working} edit={edit} playtester={playtester} />;
      case 'network_updates':
        return (
          <NetworkUpdatesTab
            working={working}
            edit={edit}
            checks={checks}
            currentVersion={currentVersion}
            availableUpdate={availableUpdate}
            onInstallUpdate={thenOpen(onOpenUpdate)}
            canCheckUpdate={onCheckUpdate !== undefined}
          />
        );
      case 'voice_audio':
        return <VoiceAudioTab />;
      case 'ai_assistant':
        return <AiAssistantTab working={assistant} onChange={setAssistant} />;
    }
  }

  return (
    <Backdrop label="Settings" widthClass="max-w-4xl">
      <div className="flex h-[min(46rem,90vh)] flex-col rounded-2xl border border-border bg-surface shadow-2xl">
        <div className="flex items-start justify-between gap-4 border-b border-border px-6 py-4">
          <div>
            <h2 className="flex items-center gap-2 text-lg font-bold text-white">
              <Icon name="settings" /> {heading.title}
            </h2>
            <p className="mt-1 text-sm text-slate-400">{heading.subtitle}</p>
          </div>
          <button type="button" aria-label="Close" title="Close" onClick={onClose} className="rounded-lg p-1 text-slate-400 hover:bg-surfaceHover hover:text-white">
            <Icon name="x" />
          </button>
        </div>
        <div role="tablist" className="flex flex-wrap gap-1 border-b border-border px-4 py-2">
          {tabsFor(playtester).map((tab) => (
            <button
              key={tab.id}
              type="button"
              role="tab"
              aria-selected={tab.id === activeTab}
              onClick={() => setActiveTab(tab.id)}
              className={`relative whitespace-nowrap rounded-lg px-2 py-1.5 text-xs font-semibold ${tab.id === activeTab ? 'bg-primary/15 text-white' : 'text-slate-400 hover:bg-surfaceHover hover:text-white'}`}
            >
              {tab.label}
              {tab.id === 'ai_assistant' && aiService.isConfigured() && (
                <span title="API Key Configured" data-testid="ai-configured-dot" className="absolute right-1 top-1 h-1.5 w-1.5 rounded-full bg-emerald-400" />
              )}
            </button>
          ))}
        </div>
        <form onSubmit={(event) => void save(event)} className="flex min-h-0 flex-1 flex-col">
          <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4">{body()}</div>
          <div className="flex items-center justify-end gap-3 border-t border-border px-6 py-3">
            {saveError && (
              <span role="alert" data-testid="settings-save-error" className="min-w-0 flex-1 text-sm font-semibold text-red-400">
                {saveError}
              </span>
            )}
            {saved && (
              <span role="status" className="flex items-center gap-1 text-sm font-semibold text-emerald-400">
                <Icon name="check" /> Settings Saved!
              </span>
            )}
            <button type="button" onClick={onClose} className="rounded-lg border border-border px-4 py-2 text-sm text-slate-300 hover:bg-surfaceHover">
              Close
            </button>
            <button type="submit" disabled={busy} className="rounded-lg bg-primary px-4 py-2 text-sm font-bold text-white hover:bg-primary-hover disabled:opacity-60">
              Save Settings
            </button>
          </div>
        </form>
      </div>
    </Backdrop>
  );
}
