-- The school's report-card style: one JSON object in schools.report_preferences, saved whole by its
-- administrator. Keys the style panel does not know are kept as they come; the keys it knows must
-- hold their kind of value (a palette name, true or false), and the whole object is bounded.

create function public.velmora_save_report_preferences(p_preferences jsonb) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Report styling can only be changed by a school administrator.');
begin
  if jsonb_typeof(p_preferences) is distinct from 'object' then
    raise exception 'Report styling settings must be an object.';
  end if;
  if octet_length(p_preferences::text) > 8192 then
    raise exception 'Report styling settings must stay under 8 KB.';
  end if;
  if (p_preferences ? 'palette' and (jsonb_typeof(p_preferences -> 'palette') <> 'string'
                                      or char_length(p_preferences ->> 'palette') > 100))
     or exists (select from jsonb_each(p_preferences) p
                where p.key in ('show_attendance', 'show_conduct', 'show_attitude', 'show_interest', 'show_arrears',
                                'show_promotion')
                  and jsonb_typeof(p.value) <> 'boolean') then
    raise exception 'Report styling settings need a palette name and true or false for each field.';
  end if;
  update public.schools set report_preferences = p_preferences where id = v_school;
  perform velmora_private.audit(v_school, auth.uid(), 'school.report_preferences_saved', 'schools', v_school::text,
                                jsonb_build_object('palette', p_preferences -> 'palette'));
end $$;

revoke all on function public.velmora_save_report_preferences(jsonb) from public, anon;
grant execute on function public.velmora_save_report_preferences(jsonb) to authenticated;
