-- The school's lesson reminder settings, saved by an administrator. The reminders themselves are
-- computed from these settings and the published periods when device notices are read (0811).

create function public.velmora_save_lesson_reminder_settings(p_enabled boolean, p_minutes integer,
                                                             p_timezone text)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can change lesson reminders.');
begin
  if p_enabled is null or p_minutes is null or p_minutes not between 0 and 60 or p_timezone is null
     or not exists (select from pg_catalog.pg_timezone_names where name = p_timezone) then
    raise exception 'Choose a valid timezone and reminder time from 0 to 60 minutes.';
  end if;
  insert into public.lesson_reminder_settings (school_id, enabled, minutes_before, timezone, updated_by)
    values (v_school, p_enabled, p_minutes, p_timezone, auth.uid())
  on conflict (school_id) do update
    set enabled = excluded.enabled, minutes_before = excluded.minutes_before,
        timezone = excluded.timezone, updated_by = excluded.updated_by;
  perform velmora_private.audit(v_school, auth.uid(), 'lesson_reminders.saved', 'lesson_reminder_settings',
                                v_school::text,
                                jsonb_build_object('enabled', p_enabled, 'minutes_before', p_minutes,
                                                   'timezone', p_timezone));
end $$;

revoke execute on function public.velmora_save_lesson_reminder_settings(boolean, integer, text) from public, anon;
grant execute on function public.velmora_save_lesson_reminder_settings(boolean, integer, text) to authenticated;
