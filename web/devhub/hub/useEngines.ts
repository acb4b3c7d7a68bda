// Engine editors, the project file and the custom command, and the launches of both bars.
import { useMemo } from 'react';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { nativeEngines } from '../../frame/native/wrappers';
import type { EngineRecord, P4Workspace } from '../../frame/native/types';
import { chooseEngine, commandToRun, customLaunchStatus, launchActivity, projectFileAfterScan, toSlashes } from './engine_rules';
import type { HubDeps } from './hub_deps';
import { engineKind, errorText } from './hub_rules';
import { godotCacheKey, godotEngineCache, unrealEngineCache } from './status_cache';
import { useStateRef } from './useStateRef';

// The editor, project file and command as they were when a launch was asked for.
export interface LaunchChoice {
  engine: string;
  projectFile: string;
  customCommand: string;
}

export function useEngines(deps: HubDeps) {
  const init = deps.inputs();
  const initState = deps.stateNow();
  const kind = engineKind(init.app);
  const [engines, setEngines, enginesRef] = useStateRef<EngineRecord[]>(() => {
    if (kind === 'unreal') return unrealEngineCache.matching() ?? [];
    if (kind === 'godot') return godotEngineCache.matching(godotCacheKey(init.settings)) ?? [];
    return [];
  });
  const [selectedEngine, setSelectedEngine, selectedRef] = useStateRef('');
  const [projectFiles, setProjectFiles] = useStateRef<string[]>([]);
  const [projectFile, setProjectFile, projectFileRef] = useStateRef(
    initState.projectFileOverride || init.app.developmentConfig?.projectRelativePath || '',
  );
  const [customCommand, setCustomCommandState, customRef] = useStateRef(
    initState.customLaunchCommand || init.app.developmentConfig?.customLaunchCommand || '',
  );
  const [launchingP4, setLaunchingP4] = useStateRef(false);
  const [launchingKvsc, setLaunchingKvsc] = useStateRef(false);
  const scans = useReplyScope(null);

  const ops = useMemo(() => {
    const showDetected = (list: EngineRecord[]) => {
      setEngines(list);
      const { app, settings, provider } = deps.inputs();
      const choice = chooseEngine(list, {
        godotLike: engineKind(app) === 'godot' || provider === 'kvsc',
        savedGodotPath: deps.stateNow().selectedGodotPath,
        engineVersion: app.developmentConfig?.engineVersion,
        godotSetting: settings.godotExecutablePath,
      });
      if (choice !== null) setSelectedEngine(choice);
    };

    const associationEditor = async (root: string, file: string, list: () => Promise<EngineRecord[]>) => {
      const association = await nativeEngines.getUprojectEngine(`${toSlashes(root)}/${file}`);
      if (!association) return;
      const match = (await list()).find((engine) => engine.version === association);
      if (match) setSelectedEngine(match.executablePath);
    };

    const args = () => deps.inputs().app.developmentConfig?.customArgs ?? [];
    const identity = () => {
      const user = deps.inputs().currentUser;
      return [user?.id ?? null, user?.displayName ?? null] as const;
    };

    // The kvsc bar's launch; throws so that a sync-and-launch can report it its own way.
    const runKvscLaunch = async (folder: string, choice: LaunchChoice, announceEditor: boolean) => {
      const { app, settings } = deps.inputs();
      const [userId, displayName] = identity();
      if (engineKind(app) === 'custom') {
        const command = commandToRun(choice.customCommand, app.developmentConfig?.customLaunchCommand);
        await nativeEngines.launchCustom(folder, command, args(), app.id, userId, displayName);
        deps.setStatus(customLaunchStatus(command));
        deps.reportActivity(launchActivity('custom', app));
        return;
      }
      const editor = choice.engine || settings.godotExecutablePath;
      if (!editor) throw new Error('No Godot editor executable selected. Please select one in the Target Engine Editor dropdown.');
      if (announceEditor) deps.setStatus(`Launching Godot (${editor})...`);
      await nativeEngines.launchGodot(editor, folder, args(), app.id, userId, displayName);
      deps.setStatus('Godot editor launched successfully!');
      deps.reportActivity(launchActivity('godot', app));
      };

    return {
      runKvscLaunch,

      async detectEngines(force: boolean) {
        const { app, settings, provider } = deps.inputs();
        const engine = engineKind(app);
        if (engine === 'unreal' && provider === 'perforce') {
          const cached = force ? null : unrealEngineCache.hit();
          if (cached) return showDetected(cached);
          try {
            const list = await nativeEngines.detectUnreal();
            unrealEngineCache.write(list);
            showDetected(list);
          } catch (error) {
            console.error('Failed to detect Unreal engines:', error);
          }
        } else if (engine === 'godot' || provider === 'kvsc') {
          const key = godotCacheKey(settings);
          const cached = force ? null : godotEngineCache.hit(key);
          if (cached) return showDetected(cached);
          try {
            const list = await nativeEngines.detectGodot(settings.godotExecutablePath || null);
            godotEngineCache.write(list, key);
            showDetected(list);
          } catch (error) {
            console.error('Failed to detect Godot engines:', error);
          }
        }
      },

      // Only the latest scan lands: a workspace picked before the current one and answering
      // last must neither show its files nor be saved as the selection.
      async scanProjects(root: string, client: string) {
        const { app } = deps.inputs();
        const engine = app.developmentConfig?.engine;
        if (!root || !engine) return;
        const ticket = scans.begin('scan');
        let found: string[];
        try {
          found = await nativeEngines.scanWorkspaceProjects(root, engine);
        } catch (error) {
          console.error('Failed to scan workspace projects:', error);
          return;
        }
        if (!ticket.current()) return;
        setProjectFiles(found);
        const current = deps.stateNow().projectFileOverride || projectFileRef.current;
        const file = projectFileAfterScan(found, current, app.developmentConfig?.projectRelativePath);
        setProjectFile(file);
        deps.saveState({ selectedWorkspace: client, localPathOverride: root, projectFileOverride: file });
        if (engine === 'unreal' && file) {
          // The project names its engine; a fresh detection, so the page-wide list stays as detected.
          await associationEditor(root, file, () => nativeEngines.detectUnreal()).catch((error: unknown) =>
            console.error('Could not read uproject engine association:', error),
          );
        }
      },

      clearProjectFiles() {
        scans.renew();
        setProjectFiles([]);
      },

      pickProjectFile(file: string, workspace: P4Workspace | undefined) {
        setProjectFile(file);
        deps.saveState({ projectFileOverride: file });
        if (workspace && engineKind(deps.inputs().app) === 'unreal') {
          void associationEditor(workspace.root, file, async () => enginesRef.current).catch(() => undefined);
        }
      },

      pickEngine(path: string) {
        setSelectedEngine(path);
      },

      pickGodotEditor(path: string) {
        setSelectedEngine(path);
        deps.saveState({ selectedGodotPath: path });
      },

      setCustomCommand(text: string) {
        setCustomCommandState(text);
        deps.saveState({ customLaunchCommand: text });
      },

      currentChoice(): LaunchChoice {
        return { engine: selectedRef.current, projectFile: projectFileRef.current, customCommand: customRef.current };
      },

      async launchProject(workspace: P4Workspace, choice: LaunchChoice) {
        const { app, settings } = deps.inputs();
        const engine = engineKind(app);
        setLaunchingP4(true);
        deps.setStatus(engine === 'custom' ? 'Running custom project...' : 'Launching engine editor...');
        const root = toSlashes(workspace.root);
        const file = choice.projectFile || app.developmentConfig?.projectRelativePath || '';
        const [userId, displayName] = identity();
        try {
          if (engine === 'unreal') {
            if (!choice.engine) throw new Error('No Unreal Editor executable found. Check settings or engine installs.');
            await nativeEngines.launchUnreal(choice.engine, `${root}/${file}`, args(), app.id);
            deps.setStatus(`Unreal Editor launched successfully with ${file}!`);
          } else if (engine === 'godot') {
            const editor = choice.engine || settings.godotExecutablePath || 'godot';
            await nativeEngines.launchGodot(editor, root, args(), app.id, userId, displayName);
            deps.setStatus('Godot Editor launched successfully!');
          } else {
            const command = commandToRun(choice.customCommand, app.developmentConfig?.customLaunchCommand);
            await nativeEngines.launchCustom(root, command, args(), app.id, userId, displayName);
            deps.setStatus(customLaunchStatus(command));
          }
          deps.reportActivity(launchActivity(engine, app));
        } catch (error) {
          deps.setStatus(`Launch failed: ${errorText(error)}`);
        } finally {
          setLaunchingP4(false);
        }
      },

      async launchKvscProject(directory: string, choice: LaunchChoice) {
        const folder = directory.trim();
        if (!folder) return;
        setLaunchingKvsc(true);
        deps.setStatus(engineKind(deps.inputs().app) === 'custom' ? 'Running custom project...' : 'Launching Godot editor...');
        try {
          await runKvscLaunch(folder, choice, true);
        } catch (error) {
          deps.setStatus(`Failed to launch project: ${errorText(error)}`);
        } finally {
          setLaunchingKvsc(false);
        }
      },
    };
    // The operations read every input through deps when they run, so they are made once.
  }, []);

  return { engines, selectedEngine, projectFiles, projectFile, customCommand, launchingP4, launchingKvsc, ...ops };
}

export type EnginesApi = ReturnType<typeof useEngines>;
